#include "Listen.h"
#include "Resample.h"
#include "WavFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace listen {
namespace {

constexpr int kTagPcm = 1;
constexpr int kTagFloat = 3;
constexpr int kTagALaw = 6;
constexpr int kTagMuLaw = 7;
constexpr int kTagExtensible = 0xFFFE;
// Below the lower bound the space tone cannot be held at all; the bounds also keep the
// resampler's output and work in proportion to the file.
constexpr uint32_t kMinRate = 4000;
constexpr uint32_t kMaxRate = 768000;
constexpr uint16_t kMaxChannels = 64;

uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

std::string errnoReason() {
    return std::string("cannot read the file (") + std::strerror(errno) + ")";
}

// A file's bytes: mapped when it is a large regular file (a long prompt is tens of megabytes,
// and a copy would cost more than the decoding), else read whole, as from a pipe.
constexpr size_t kLargestWave = 0xFFFFFFFFull + 8;

class FileBytes {
  public:
    explicit FileBytes(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw DecodeError(errnoReason(), path);
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const std::string reason = errnoReason();
            ::close(fd);
            throw DecodeError(reason, path);
        }
        if (S_ISDIR(st.st_mode)) {
            ::close(fd);
            throw DecodeError("cannot read the file (it is a folder)", path);
        }
        // A device or socket never ends (/dev/zero) or is no file at all; a pipe is read.
        if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
            ::close(fd);
            throw DecodeError("cannot read the file (it is a device)", path);
        }
        // A short prompt is read whole: setting up and tearing down a mapping costs more than
        // the copy (a 60-character prompt is 200 kB).
        constexpr off_t kReadWhole = 1 << 20;
        if (S_ISREG(st.st_mode) && st.st_size > kReadWhole) {
            void* map =
                ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                ::close(fd);
                map_ = map;
                size_ = static_cast<size_t>(st.st_size);
                data_ = static_cast<const unsigned char*>(map);
                return;
            }
        }
        if (S_ISREG(st.st_mode))
            copy_.reserve(static_cast<size_t>(st.st_size));
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                const std::string reason = errnoReason();
                ::close(fd);
                throw DecodeError(reason, path);
            }
            if (n == 0)
                break;
            // A RIFF/WAVE file holds at most 4 GB: a pipe that goes on is no WAV file.
            if (copy_.size() > kLargestWave) {
                ::close(fd);
                throw DecodeError("not a WAV file (more than 4 GB)", path);
            }
            copy_.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
        data_ = reinterpret_cast<const unsigned char*>(copy_.data());
        size_ = copy_.size();
    }
    ~FileBytes() {
        if (map_)
            ::munmap(map_, size_);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }

  private:
    void* map_ = nullptr;
    std::string copy_;
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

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

enum class Encoding { Pcm8, Pcm16, Pcm24, Pcm32, Float, Double, MuLaw, ALaw };

struct EncodingName {
    Encoding encoding;
    const char* name;
};

// The encoding of a format, or nothing when the decoder cannot read it.
std::optional<EncodingName> encodingOf(const Format& f) {
    const int container = f.channels ? f.blockAlign / f.channels : 0;
    // Samples narrower than their container are left-justified in it, so they read as its width.
    if (f.tag == kTagPcm && f.bits >= 1 && f.bits <= container * 8) {
        switch (container) {
        case 1:
            return EncodingName{Encoding::Pcm8, "pcm8"};
        case 2:
            return EncodingName{Encoding::Pcm16, "pcm16"};
        case 3:
            return EncodingName{Encoding::Pcm24, "pcm24"};
        case 4:
            return EncodingName{Encoding::Pcm32, "pcm32"};
        default:
            return std::nullopt;
        }
    }
    if (f.tag == kTagFloat && container == 4)
        return EncodingName{Encoding::Float, "float"};
    if (f.tag == kTagFloat && container == 8)
        return EncodingName{Encoding::Double, "double"};
    if (f.tag == kTagMuLaw && container == 1)
        return EncodingName{Encoding::MuLaw, "ulaw"};
    if (f.tag == kTagALaw && container == 1)
        return EncodingName{Encoding::ALaw, "alaw"};
    return std::nullopt;
}

inline float sampleAt(const unsigned char* p, Encoding encoding) {
    double v = 0;
    switch (encoding) {
    case Encoding::Pcm8:
        return static_cast<float>(static_cast<int>(p[0]) - 128) / 128.0f;
    case Encoding::Pcm16:
        return static_cast<float>(static_cast<int16_t>(le16(p))) / 32768.0f;
    case Encoding::Pcm24:
        return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 |
                                                       static_cast<uint32_t>(p[1]) << 16 |
                                                       static_cast<uint32_t>(p[2]) << 24) /
                                  2147483648.0);
    case Encoding::Pcm32:
        return static_cast<float>(static_cast<int32_t>(le32(p)) / 2147483648.0);
    case Encoding::MuLaw:
        return muLaw(p[0]);
    case Encoding::ALaw:
        return aLaw(p[0]);
    case Encoding::Float: {
        float f;
        const uint32_t bitsValue = le32(p);
        std::memcpy(&f, &bitsValue, sizeof f);
        v = f;
        break;
    }
    case Encoding::Double: {
        const uint64_t bitsValue =
            static_cast<uint64_t>(le32(p)) | static_cast<uint64_t>(le32(p + 4)) << 32;
        std::memcpy(&v, &bitsValue, sizeof v);
        break;
    }
    }
    // Garbage in a float file is silence, not a sample that poisons every sum after it.
    if (!std::isfinite(v))
        return 0;
    return static_cast<float>(std::clamp(v, -16.0, 16.0));
}

// Frames as mono samples, the channels averaged. The encoding is a template argument so that
// the loop compiles to straight conversions.
template <Encoding E>
void convert(const unsigned char* audio, size_t frames, const Format& f, float* out) {
    const auto align = static_cast<size_t>(f.blockAlign);
    const size_t width = align / static_cast<size_t>(f.channels);
    if constexpr (E == Encoding::Pcm16 && std::endian::native == std::endian::little) {
        // The usual prompt: converted in runs of a fixed length through a local copy, which
        // the compiler can vectorise (it knows the copy and out do not overlap).
        if (f.channels == 1 && align == 2) {
            constexpr size_t kRun = 256;
            int16_t words[kRun];
            size_t i = 0;
            for (; i + kRun <= frames; i += kRun) {
                std::memcpy(words, audio + i * 2, sizeof words);
                for (size_t j = 0; j < kRun; ++j)
                    out[i + j] = static_cast<float>(words[j]) / 32768.0f;
            }
            for (; i < frames; ++i)
                out[i] = sampleAt(audio + i * 2, E);
            return;
        }
    }
    if (f.channels == 1) {
        for (size_t i = 0; i < frames; ++i)
            out[i] = sampleAt(audio + i * align, E);
        return;
    }
    const float scale = 1.0f / static_cast<float>(f.channels);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (size_t c = 0; c < static_cast<size_t>(f.channels); ++c)
            sum += sampleAt(audio + i * align + c * width, E);
        out[i] = sum * scale;
    }
}

void toMono(const unsigned char* audio, size_t frames, const Format& f, Encoding e, float* out) {
    switch (e) {
    case Encoding::Pcm8:
        return convert<Encoding::Pcm8>(audio, frames, f, out);
    case Encoding::Pcm16:
        return convert<Encoding::Pcm16>(audio, frames, f, out);
    case Encoding::Pcm24:
        return convert<Encoding::Pcm24>(audio, frames, f, out);
    case Encoding::Pcm32:
        return convert<Encoding::Pcm32>(audio, frames, f, out);
    case Encoding::Float:
        return convert<Encoding::Float>(audio, frames, f, out);
    case Encoding::Double:
        return convert<Encoding::Double>(audio, frames, f, out);
    case Encoding::MuLaw:
        return convert<Encoding::MuLaw>(audio, frames, f, out);
    case Encoding::ALaw:
        return convert<Encoding::ALaw>(audio, frames, f, out);
    }
}

} // namespace

struct WavFile::Impl {
    explicit Impl(const std::string& path) : bytes(path) {}
    FileBytes bytes;
    Format format;
    EncodingName encoding{};
    const unsigned char* audio = nullptr;
    size_t frames = 0;
};

WavFile::WavFile(const std::string& path) : impl_(std::make_unique<Impl>(path)) {
    const unsigned char* data = impl_->bytes.data();
    const size_t size = impl_->bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        throw DecodeError("not a WAV file", path);

    Format& format = impl_->format;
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
        format.blockAlign == 0 || format.blockAlign % format.channels != 0)
        throw DecodeError("invalid WAV format chunk", path);
    if (format.rate < kMinRate || format.rate > kMaxRate)
        throw DecodeError("unsupported WAV sample rate (" + std::to_string(format.rate) + " Hz)",
                          path);
    const std::optional<EncodingName> encoding = encodingOf(format);
    if (!encoding)
        throw DecodeError("unsupported WAV encoding (format tag " + std::to_string(format.tag) +
                              ", " + std::to_string(format.bits) + " bits)",
                          path);
    if (!audio)
        throw DecodeError("WAV file without a data chunk", path);

    impl_->encoding = *encoding;
    impl_->audio = audio;
    impl_->frames = audioBytes / static_cast<size_t>(format.blockAlign);
}

WavFile::~WavFile() = default;

const char* WavFile::encoding() const {
    return impl_->encoding.name;
}
int WavFile::sourceRate() const {
    return static_cast<int>(impl_->format.rate);
}
int WavFile::channels() const {
    return impl_->format.channels;
}
size_t WavFile::size() const {
    return impl_->frames;
}

void WavFile::read(size_t from, size_t count, float* out) const {
    toMono(impl_->audio + from * static_cast<size_t>(impl_->format.blockAlign), count,
           impl_->format, impl_->encoding.encoding, out);
}

Audio readWav(const std::string& path) {
    const WavFile file(path);
    Audio out;
    out.encoding = file.encoding();
    out.sourceRate = file.sourceRate();
    out.channels = file.channels();
    std::vector<float> mono(file.size());
    file.read(0, mono.size(), mono.data());
    out.samples = resampleTo8k(std::move(mono), out.sourceRate);
    return out;
}

} // namespace listen
