// The RIFF/WAVE container: the walk over its chunks to the format and the audio, and what the
// format chunk says. One walk serves every reader; its policy says how much it forgives:
//   - Lenient (the decoder): a data chunk longer than the file is read as far as it goes, a
//     format chunk may follow the audio, and a sample narrower than its container is read as
//     the container's width;
//   - Strict (the joiner): only what can be copied exactly; a data chunk longer than the file
//     makes it damaged, and audio must fill its container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace wav {

enum class Policy { Lenient, Strict };

inline constexpr uint16_t kTagPcm = 1;
inline constexpr uint16_t kTagFloat = 3;
inline constexpr uint16_t kTagALaw = 6;
inline constexpr uint16_t kTagMuLaw = 7;
inline constexpr uint16_t kTagExtensible = 0xFFFE;

// The sample encodings read and written here.
enum class SampleEncoding { Pcm8, Pcm16, Pcm24, Pcm32, Float32, Float64, MuLaw, ALaw };

// "pcm8", "pcm16", "pcm24", "pcm32", "float", "double", "ulaw", "alaw".
const char* encodingName(SampleEncoding encoding);
// Bytes one sample takes.
int sampleBytes(SampleEncoding encoding);

// The format chunk as written.
struct Format {
    uint16_t tag = 0; // the chunk's own tag: kTagExtensible for the extensible form
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0; // bits of a sample's container
    // The extensible form's valid bits, and whether its sub-format is one of the standard
    // ones (whose first two bytes are the tag). Equal to bits, and true, for the plain form.
    uint16_t validBits = 0;
    bool knownSubformat = true;
    uint16_t subTag = 0; // the tag that says the encoding: the sub-format's for the extensible

    bool extensible() const { return tag == kTagExtensible; }
};

// The encoding of the samples, or nothing when they cannot be read under the policy.
std::optional<SampleEncoding> sampleEncoding(const Format& format, Policy policy);

// Bytes of a file read at offsets. A reader may hold the file's first bytes (or all of them) in
// memory, where they are read without a call; a pipe is read forward: its reader may keep what
// it read, so that an offset already passed is read again from memory.
class ByteReader {
  public:
    static constexpr uint64_t kUnknownSize = UINT64_MAX;
    virtual ~ByteReader() = default;
    // Reads up to count bytes at offset; fewer only at the end of the file. Throws
    // platform::RuntimeError when the file cannot be read.
    size_t readAt(uint64_t offset, size_t count, unsigned char* out) {
        if (offset + count <= held_) {
            std::memcpy(out, memory_ + offset, count);
            return count;
        }
        return readBeyond(offset, count, out);
    }
    // The file's size, or kUnknownSize for a pipe.
    virtual uint64_t size() const = 0;

  protected:
    // The bytes held in memory from the file's start.
    void hold(const unsigned char* memory, size_t count) {
        memory_ = memory;
        held_ = count;
    }
    // Reads what is not held in memory.
    virtual size_t readBeyond(uint64_t offset, size_t count, unsigned char* out) = 0;

  private:
    const unsigned char* memory_ = nullptr;
    size_t held_ = 0;
};

// Bytes in memory.
class MemoryBytes : public ByteReader {
  public:
    MemoryBytes(const unsigned char* data, size_t size) : data_(data), size_(size) {
        hold(data, size);
    }
    uint64_t size() const override { return size_; }

  protected:
    size_t readBeyond(uint64_t offset, size_t count, unsigned char* out) override;

  private:
    const unsigned char* data_;
    size_t size_;
};

// What the walk found.
struct Layout {
    bool riff = false;       // a RIFF/WAVE container at all
    bool badFormat = false;  // a format chunk too short to say anything (lenient)
    bool haveFormat = false; // the first usable format chunk, in format
    bool haveData = false;   // the first data chunk
    Format format;
    uint64_t dataOffset = 0;
    uint64_t dataBytes = 0; // what the data chunk holds; lenient: as far as the file goes
    uint32_t declaredBytes = 0;
    bool cutShort = false; // the data chunk claims more than the file holds
};

// Walks the chunks up to the format and the data chunk. Strict stops at the first data chunk;
// lenient goes on to a format chunk after it. The size of a pipe's data chunk is what it
// declares: its reader finds where it ends.
Layout walkChunks(ByteReader& bytes, Policy policy);

} // namespace wav
