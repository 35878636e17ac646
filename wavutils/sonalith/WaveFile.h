// RIFF/WAVE files read and written without a codec library: integer PCM of 8, 16, 24 and
// 32 bits, IEEE float of 32 and 64 bits, little-endian, and the 8-bit G.711 codes (µ-law,
// A-law) as bytes. Anything else is left to libsndfile.
#ifndef WAVUTILS_SONALITH_WAVEFILE_H
#define WAVUTILS_SONALITH_WAVEFILE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    uint64_t dataOffset = 0;
    uint64_t frames = 0;
};

// An open source file. A file that fits in the first read is parsed and copied from memory
// and its descriptor closed at once; a larger one keeps its descriptor for the audio.
class WaveSource {
  public:
    ~WaveSource();
    WaveSource(const WaveSource&) = delete;
    WaveSource& operator=(const WaveSource&) = delete;

    // Opens and examines the file; `kind` says what it is. Null when it could not be read.
    static std::unique_ptr<WaveSource> open(const std::string& path, WaveKind& kind);

    const WaveLayout& layout() const { return layout_; }
    // The audio bytes at [offset, offset + size) of the file, when they were read in whole.
    const unsigned char* inMemory(uint64_t offset, uint64_t size) const;
    int descriptor() const { return fd_; }

  private:
    WaveSource() = default;
    bool readAt(uint64_t offset, size_t size, unsigned char* out) const;
    WaveKind examine();

    int fd_ = -1;
    std::vector<unsigned char> head_; // the file's first bytes
    uint64_t size_ = 0;
    WaveLayout layout_;
};

// Bytes a sample takes in the encodings whose size is fixed (libsndfile's format word); 0 for
// the others.
int bytesPerSample(int format);

// True for the encodings WaveWriter writes.
bool writesNatively(int subtype);

// A RIFF/WAVE file being written: a header, then the audio appended through a buffer. The
// header's sizes are filled in by finish().
class WaveWriter {
  public:
    ~WaveWriter();
    WaveWriter(const WaveWriter&) = delete;
    WaveWriter& operator=(const WaveWriter&) = delete;

    // Creates (truncates) the file. Null when it cannot be created or the encoding is not
    // one of writesNatively's.
    static std::unique_ptr<WaveWriter> create(const std::string& path, int sampleRate, int channels,
                                              int subtype);

    bool append(const void* bytes, size_t size);
    // Appends size bytes of another file from offset, in the kernel where it can.
    bool appendFrom(int fd, uint64_t offset, uint64_t size);
    // Writes the header's sizes and closes the file. False when any write failed.
    bool finish();

  private:
    WaveWriter() = default;
    bool flush();

    int fd_ = -1;
    bool failed_ = false;
    int subtype_ = 0;
    int frameBytes_ = 0;
    uint64_t header_ = 0;
    uint64_t dataBytes_ = 0;
    std::vector<unsigned char> buffer_;
};

} // namespace sonalith

#endif
