#include "Listen.h"
#include "Resample.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace listen {
namespace {

constexpr int kTagPcm = 1;
constexpr int kTagFloat = 3;
constexpr int kTagALaw = 6;
constexpr int kTagMuLaw = 7;
constexpr int kTagExtensible = 0xFFFE;
// Above this a rate is not audio any more; it also keeps the resampler's work bounded.
constexpr uint32_t kMaxRate = 768000;
constexpr uint16_t kMaxChannels = 64;

uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

std::string readBytes(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw DecodeError("cannot read the file (it is a folder)", path);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DecodeError(std::string("cannot read the file (") + std::strerror(errno) + ")", path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw DecodeError(std::string("cannot read the file (") + std::strerror(errno) + ")", path);
    return bytes;
}

// G.711 expansions to full scale 1.0.
float muLaw(unsigned char byte) {
    const int u = ~byte & 0xFF;
    const int t = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return static_cast<float>((u & 0x80) ? 0x84 - t : t - 0x84) / 32768.0f;
}

float aLaw(unsigned char byte) {
    const int a = byte ^ 0x55;
    const int segment = (a & 0x70) >> 4;
    int t = (a & 0x0F) << 4;
    t = segment == 0 ? t + 8 : (t + 0x108) << (segment - 1);
    return static_cast<float>((a & 0x80) ? t : -t) / 32768.0f;
}

struct Format {
    int tag = 0;
    int channels = 0;
    uint32_t rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// The encoding's name, or empty when the decoder cannot read it.
std::string encodingName(const Format& f) {
    const int container = f.channels ? f.blockAlign / f.channels : 0;
    // Samples narrower than their container are left-justified in it, so they read as its width.
    if (f.tag == kTagPcm && f.bits >= 1 && f.bits <= container * 8) {
        switch (container) {
        case 1:
            return "pcm8";
        case 2:
            return "pcm16";
        case 3:
            return "pcm24";
        case 4:
            return "pcm32";
        default:
            return {};
        }
    }
    if (f.tag == kTagFloat && container == 4)
        return "float";
    if (f.tag == kTagFloat && container == 8)
        return "double";
    if (f.tag == kTagMuLaw && container == 1)
        return "ulaw";
    if (f.tag == kTagALaw && container == 1)
        return "alaw";
    return {};
}

float sampleAt(const unsigned char* p, const std::string& encoding) {
    if (encoding == "pcm16")
        return static_cast<float>(static_cast<int16_t>(le16(p))) / 32768.0f;
    if (encoding == "pcm8")
        return static_cast<float>(static_cast<int>(p[0]) - 128) / 128.0f;
    if (encoding == "pcm24") {
        const auto v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 |
                                            static_cast<uint32_t>(p[1]) << 16 |
                                            static_cast<uint32_t>(p[2]) << 24);
        return static_cast<float>(v / 2147483648.0);
    }
    if (encoding == "pcm32")
        return static_cast<float>(static_cast<int32_t>(le32(p)) / 2147483648.0);
    if (encoding == "ulaw")
        return muLaw(p[0]);
    if (encoding == "alaw")
        return aLaw(p[0]);
    double v = 0;
    if (encoding == "float") {
        float f;
        const uint32_t bitsValue = le32(p);
        std::memcpy(&f, &bitsValue, sizeof f);
        v = f;
    } else {
        const uint64_t bitsValue =
            static_cast<uint64_t>(le32(p)) | static_cast<uint64_t>(le32(p + 4)) << 32;
        std::memcpy(&v, &bitsValue, sizeof v);
    }
    // Garbage in a float file is silence, not a sample that poisons every sum after it.
    if (!std::isfinite(v))
        return 0;
    return static_cast<float>(std::clamp(v, -16.0, 16.0));
}

} // namespace

Audio readWav(const std::string& path) {
    const std::string bytes = readBytes(path);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        throw DecodeError("not a WAV file", path);

    Format format;
    bool haveFormat = false;
    const unsigned char* audio = nullptr;
    size_t audioBytes = 0;
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t chunkSize = le32(data + at + 4);
        const size_t body = at + 8;
        const size_t available = std::min<size_t>(chunkSize, size - body);
        if (std::memcmp(data + at, "fmt ", 4) == 0 && !haveFormat) {
            if (available < 16)
                throw DecodeError("invalid WAV format chunk", path);
            format.tag = le16(data + body);
            format.channels = le16(data + body + 2);
            format.rate = le32(data + body + 4);
            format.blockAlign = le16(data + body + 12);
            format.bits = le16(data + body + 14);
            // WAVE_FORMAT_EXTENSIBLE: the real tag is the first two bytes of the sub-format.
            if (format.tag == kTagExtensible) {
                if (available < 40)
                    throw DecodeError("invalid WAV format chunk", path);
                format.tag = le16(data + body + 24);
            }
            haveFormat = true;
        } else if (std::memcmp(data + at, "data", 4) == 0 && !audio) {
            audio = data + body;
            audioBytes = available; // a file cut short keeps what it has
        }
        if (audio && haveFormat)
            break;
        at = body + chunkSize + (chunkSize & 1);
        if (at < body) // wrapped around
            break;
    }
    if (!haveFormat)
        throw DecodeError("WAV file without a format chunk", path);
    if (format.channels == 0 || format.channels > kMaxChannels || format.rate == 0 ||
        format.rate > kMaxRate || format.blockAlign == 0 ||
        format.blockAlign % format.channels != 0)
        throw DecodeError("invalid WAV format chunk", path);
    const std::string encoding = encodingName(format);
    if (encoding.empty())
        throw DecodeError("unsupported WAV encoding (format tag " + std::to_string(format.tag) +
                              ", " + std::to_string(format.bits) + " bits)",
                          path);
    if (!audio)
        throw DecodeError("WAV file without a data chunk", path);

    Audio out;
    out.encoding = encoding;
    out.sourceRate = static_cast<int>(format.rate);
    out.channels = format.channels;
    const size_t frames = audioBytes / static_cast<size_t>(format.blockAlign);
    const size_t width = static_cast<size_t>(format.blockAlign / format.channels);
    std::vector<float> mono(frames);
    for (size_t i = 0; i < frames; ++i) {
        const unsigned char* frame = audio + i * static_cast<size_t>(format.blockAlign);
        float sum = 0;
        for (int c = 0; c < format.channels; ++c)
            sum += sampleAt(frame + static_cast<size_t>(c) * width, encoding);
        mono[i] = sum / static_cast<float>(format.channels);
    }
    out.samples = resampleTo8k(mono, out.sourceRate);
    return out;
}

} // namespace listen
