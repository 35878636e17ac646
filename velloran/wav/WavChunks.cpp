/*
 * Walks the chunks of a RIFF/WAVE file to the first usable format chunk and the first data chunk,
 * then turns the format's numbers into one sample encoding. walkChunks reads through a ByteReader
 * and fills a Layout, with parseFormat decoding the format bytes; sampleEncoding is a separate
 * step, applied afterwards to the Layout's format. A malformed file is reported through the
 * Layout's flags or an empty optional, so callers must check those before they use the offsets.
 */
#include "WavChunks.h"

#include <algorithm>
#include <cstring>

namespace wav {
namespace {

// Assembled byte by byte, so p needs no alignment and the host's byte order does not matter: 0x44
// 0xAC gives 0xAC44, or 44100.
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// Each byte is widened to unsigned before its shift; a byte of 0x80 or more shifted by 24 as an
// int would run into the sign bit.
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The standard sub-formats of the extensible form: the tag, then these 14 bytes.
constexpr unsigned char kSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr size_t kPlainFormat = 16;
// The sub-format's 16 bytes start at offset 24, so 40 bytes are the least that hold its tag and
// its whole tail.
constexpr size_t kExtensibleFormat = 40;

// Reads a format chunk's first `available` bytes (at least 16); false when the extensible
// form is cut short.
bool parseFormat(const unsigned char* body, size_t available, Format& f) {
    f.tag = le16(body);
    f.channels = le16(body + 2);
    f.rate = le32(body + 4);
    f.blockAlign = le16(body + 12);
    f.bits = le16(body + 14);
    f.validBits = f.bits;
    f.subTag = f.tag;
    f.knownSubformat = true;
    if (f.tag != kTagExtensible)
        return true;
    if (available < kExtensibleFormat) {
        f.knownSubformat = false;
        return false;
    }
    f.validBits = le16(body + 18);
    f.subTag = le16(body + 24);
    f.knownSubformat = std::memcmp(body + 26, kSubformatTail, sizeof kSubformatTail) == 0;
    return true;
}

} // namespace

const char* encodingName(SampleEncoding encoding) {
    switch (encoding) {
    case SampleEncoding::Pcm8:
        return "pcm8";
    case SampleEncoding::Pcm16:
        return "pcm16";
    case SampleEncoding::Pcm24:
        return "pcm24";
    case SampleEncoding::Pcm32:
        return "pcm32";
    case SampleEncoding::Float32:
        return "float";
    case SampleEncoding::Float64:
        return "double";
    case SampleEncoding::MuLaw:
        return "ulaw";
    case SampleEncoding::ALaw:
        return "alaw";
    }
    return "";
}

int sampleBytes(SampleEncoding encoding) {
    switch (encoding) {
    case SampleEncoding::Pcm8:
    case SampleEncoding::MuLaw:
    case SampleEncoding::ALaw:
        return 1;
    case SampleEncoding::Pcm16:
        return 2;
    case SampleEncoding::Pcm24:
        return 3;
    case SampleEncoding::Pcm32:
    case SampleEncoding::Float32:
        return 4;
    case SampleEncoding::Float64:
        return 8;
    }
    return 0;
}

std::optional<SampleEncoding> sampleEncoding(const Format& f, Policy policy) {
    if (!f.knownSubformat || f.channels == 0)
        return std::nullopt;
    // Bytes per channel, taken from the block size rather than from bits: 24-bit stereo with a
    // blockAlign of 8 gives 4, which lenient reads as Pcm32 and strict refuses, 24 not being 32. A
    // block smaller than the channel count gives 0, which matches no encoding.
    const int container = f.blockAlign / f.channels;
    const bool strict = policy == Policy::Strict;
    // Strict: the samples fill their containers and the frames their blocks, so that their
    // bytes mean the same in a plain file.
    if (strict && (f.bits != container * 8 || f.blockAlign != container * f.channels ||
                   f.validBits != f.bits))
        return std::nullopt;
    // Lenient: samples narrower than their container are left-justified in it, so they read
    // as its width.
    if (f.subTag == kTagPcm && f.bits >= 1 && f.bits <= container * 8) {
        switch (container) {
        case 1:
            return SampleEncoding::Pcm8;
        case 2:
            return SampleEncoding::Pcm16;
        case 3:
            return SampleEncoding::Pcm24;
        case 4:
            return SampleEncoding::Pcm32;
        default:
            return std::nullopt;
        }
    }
    if (f.subTag == kTagFloat && container == 4)
        return SampleEncoding::Float32;
    if (f.subTag == kTagFloat && container == 8)
        return SampleEncoding::Float64;
    if (f.subTag == kTagMuLaw && container == 1)
        return SampleEncoding::MuLaw;
    if (f.subTag == kTagALaw && container == 1)
        return SampleEncoding::ALaw;
    return std::nullopt;
}

// readAt serves ranges that lie wholly in memory, so this one sees those that pass the end: of 10
// bytes, 8 asked for at offset 6 give 4.
size_t MemoryBytes::readBeyond(uint64_t offset, size_t count, unsigned char* out) {
    if (offset >= size_)
        return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
    std::memcpy(out, data_ + offset, n);
    return n;
}

Layout walkChunks(ByteReader& bytes, Policy policy) {
    Layout layout;
    unsigned char head[12];
    if (bytes.readAt(0, sizeof head, head) < sizeof head || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return layout;
    layout.riff = true;
    const uint64_t size = bytes.size();
    const bool strict = policy == Policy::Strict;
    for (uint64_t at = 12;;) {
        unsigned char chunk[8];
        if (bytes.readAt(at, sizeof chunk, chunk) < sizeof chunk)
            break;
        const uint32_t length = le32(chunk + 4);
        // The eight header bytes were read in full, so body is at most a known size and the
        // subtraction below cannot wrap.
        const uint64_t body = at + 8;
        // What the file holds of the chunk; a pipe's chunk is taken at its word.
        const uint64_t held =
            size == ByteReader::kUnknownSize ? length : std::min<uint64_t>(length, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !layout.haveFormat) {
            unsigned char f[kExtensibleFormat] = {};
            const size_t want = static_cast<size_t>(std::min<uint64_t>(held, sizeof f));
            const size_t got = want ? bytes.readAt(body, want, f) : 0;
            if (got >= kPlainFormat) {
                // Strict keeps an extensible form that is cut short, because its unknown
                // sub-format makes sampleEncoding refuse it later; lenient marks the format bad
                // and ends the walk.
                layout.haveFormat = parseFormat(f, got, layout.format) || strict;
                layout.badFormat = !layout.haveFormat;
            } else if (!strict) {
                layout.badFormat = true; // the decoder reports it rather than look further
            }
            if (layout.badFormat)
                return layout;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !layout.haveData) {
            layout.haveData = true;
            layout.dataOffset = body;
            layout.declaredBytes = length;
            layout.dataBytes = held;
            layout.cutShort = held < length;
            if (strict)
                return layout;
        }
        if (layout.haveFormat && layout.haveData)
            break;
        // Chunks start at even offsets, so a length of 5 moves on by 6. The sum is 64-bit: a
        // length near 4 GB cannot wrap back to an earlier chunk.
        at = body + length + (length & 1);
        // A pipe has no size to compare with; its end shows as a short read of the next chunk
        // header.
        if (size != ByteReader::kUnknownSize && at >= size)
            break;
    }
    return layout;
}

} // namespace wav
