// RIFF/WAVE files read natively through the WAV module under its strict policy: integer PCM of
// 8, 16, 24 and 32 bits, IEEE float of 32 and 64 bits, little-endian, and the 8-bit G.711 codes
// (µ-law, A-law) as bytes, in the plain or the extensible form when the audio fills its
// containers. Anything else is left to libsndfile.
#ifndef WAVUTILS_SONALITH_WAVEFILE_H
#define WAVUTILS_SONALITH_WAVEFILE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "UniqueFd.h"
#include "WavWriter.h"

namespace sonalith {

// What a file turned out to be.
enum class WaveKind {
    NotWave, // no RIFF/WAVE container, or unreadable
    Damaged, // the data chunk claims more audio than the file holds
    Native,  // an encoding read here
    Foreign, // a RIFF/WAVE container for libsndfile to read
};

// The audio of a natively read file: where its data chunk lies, and its encoding as
// libsndfile's subtype word (SF_FORMAT_PCM_16, ...), so formats compare across both readers.
struct WaveLayout {
    int subtype = 0;
    int channels = 0;
    int sampleRate = 0;
    int frameBytes = 0;
    bool extensible = false; // the format chunk's extensible form
    uint64_t dataOffset = 0;
    uint64_t frames = 0;
};

// An open source file. A file that fits in the first read is parsed and copied from memory
// and its descriptor closed at once; a larger one keeps its descriptor for the audio.
class WaveSource {
  public:
    ~WaveSource() = default;
    WaveSource(const WaveSource&) = delete;
    WaveSource& operator=(const WaveSource&) = delete;

    // Opens and examines the file; `kind` says what it is. Null when it could not be read.
    static std::unique_ptr<WaveSource> open(const std::string& path, WaveKind& kind);

    const WaveLayout& layout() const { return layout_; }
    // The audio bytes at [offset, offset + size) of the file, when they were read in whole.
    const unsigned char* inMemory(uint64_t offset, uint64_t size) const;
    int descriptor() const { return fd_.get(); }

  private:
    class Bytes;
    WaveSource() = default;
    WaveKind examine();

    platform::UniqueFd fd_;
    std::vector<unsigned char> head_; // the file's first bytes
    uint64_t size_ = 0;
    WaveLayout layout_;
};

// Bytes a sample takes in the encodings whose size is fixed (libsndfile's format word); 0 for
// the others.
int bytesPerSample(int format);

// True for the encodings the WAV module writes.
bool writesNatively(int subtype);

// The WAV module's encoding for such a subtype.
wav::SampleEncoding encodingOf(int subtype);

} // namespace sonalith

#endif
