/*
 * Opens a WAV file or pipe, checks its header and hands out the audio as mono floats. Both
 * constructors run open and then examine, which walks the chunks and fixes the encoding, frame
 * size and audio bounds that the other methods rely on. A regular file is held whole, copied or
 * mapped; a pipe fills a buffer whose first byte stands at file offset bufferStart. A reader then
 * repeats fill, read and release, with frame numbers counted from the start of the audio whatever
 * has been released.
 */
#include "WavSamples.h"

#include "Errors.h"
#include "G711.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wav {
namespace {

// Below the lower bound the space tone cannot be held at all; the bounds also keep a
// resampler's output and work in proportion to the file.
constexpr uint32_t kMinRate = 4000;
constexpr uint32_t kMaxRate = 768000;
constexpr uint16_t kMaxChannels = 64;
// A RIFF/WAVE file holds at most 4 GB: a pipe that goes on is no WAV file.
constexpr uint64_t kLargestWave = 0xFFFFFFFFull + 8;
// A short file is read whole: setting up and tearing down a mapping costs more than the copy
// (a 60-character prompt is 200 kB).
constexpr off_t kReadWhole = 1 << 20;
// A pipe is read in pieces of this size, and what was released is let go in pieces of at
// least this size.
constexpr size_t kPipeRead = 1 << 16;
constexpr size_t kLetGo = 1 << 20;

[[noreturn]] void fail(const std::string& reason, const std::string& path) {
    throw platform::RuntimeError(platform::err::BadFileMode, reason, 0, path);
}

// Takes errno by value, so the lookup and string work in here cannot disturb it.
[[noreturn]] void failReading(int e, const std::string& path) {
    throw platform::RuntimeError(platform::errorFromErrno(e).number(), "cannot read the file", e,
                                 path);
}

uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The G.711 codes' values at full scale 1.0.
struct Expansions {
    std::array<float, 256> ulaw, alaw;
};
// Built on first use and shared from then on; a local static is initialised once even with several
// threads, and the tables are const afterwards.
const Expansions& expansions() {
    static const Expansions e = [] {
        Expansions t;
        for (int c = 0; c < 256; ++c) {
            const auto code = static_cast<uint8_t>(c);
            t.ulaw[static_cast<size_t>(c)] =
                static_cast<float>(g711::ulawToLinear(code)) / 32768.0f;
            t.alaw[static_cast<size_t>(c)] =
                static_cast<float>(g711::alawToLinear(code)) / 32768.0f;
        }
        return t;
    }();
    return e;
}

// Integer samples are divided by the size of their most negative value, so they run from -1.0 to
// about 1.0.
inline float sampleAt(const unsigned char* p, SampleEncoding encoding) {
    double v = 0;
    switch (encoding) {
    case SampleEncoding::Pcm8:
        // Eight-bit PCM is unsigned with silence at 128: 0 gives -1.0, 128 gives 0 and 255 gives
        // 0.9921875.
        return static_cast<float>(static_cast<int>(p[0]) - 128) / 128.0f;
    case SampleEncoding::Pcm16:
        return static_cast<float>(static_cast<int16_t>(le16(p))) / 32768.0f;
    case SampleEncoding::Pcm24:
        // The three bytes go to the top of a 32-bit word, so that the sample's sign bit becomes
        // the word's: 00 00 C0 becomes 0xC0000000, which is -0.5.
        return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 |
                                                       static_cast<uint32_t>(p[1]) << 16 |
                                                       static_cast<uint32_t>(p[2]) << 24) /
                                  2147483648.0);
    case SampleEncoding::Pcm32:
        // Divided as a double, since a float cannot hold every 32-bit value; the rounding happens
        // once, at the end.
        return static_cast<float>(static_cast<int32_t>(le32(p)) / 2147483648.0);
    case SampleEncoding::MuLaw:
        return expansions().ulaw[p[0]];
    case SampleEncoding::ALaw:
        return expansions().alaw[p[0]];
    case SampleEncoding::Float32: {
        float f;
        const uint32_t bitsValue = le32(p);
        std::memcpy(&f, &bitsValue, sizeof f);
        v = f;
        break;
    }
    case SampleEncoding::Float64: {
        const uint64_t bitsValue =
            static_cast<uint64_t>(le32(p)) | static_cast<uint64_t>(le32(p + 4)) << 32;
        std::memcpy(&v, &bitsValue, sizeof v);
        break;
    }
    }
    // Garbage in a float file is silence, not a sample that poisons every sum after it.
    if (!std::isfinite(v))
        return 0;
    // Float audio may go past full scale, so values up to 16 either way pass unchanged. The limit
    // also brings a double such as 1e300 into a float's range before the cast.
    return static_cast<float>(std::clamp(v, -16.0, 16.0));
}

// Frames as mono samples, the channels averaged. The encoding is a template argument so that
// the loop compiles to straight conversions.
template <SampleEncoding E>
void convert(const unsigned char* audio, size_t frames, size_t align, size_t channels, float* out) {
    // The step from one channel to the next, exact because examine refuses a blockAlign that the
    // channel count does not divide.
    const size_t width = align / channels;
    if constexpr (E == SampleEncoding::Pcm16 && std::endian::native == std::endian::little) {
        // The usual prompt: converted in runs of a fixed length through a local copy, which
        // the compiler can vectorise (it knows the copy and out do not overlap).
        if (channels == 1 && align == 2) {
            constexpr size_t kRun = 256;
            int16_t words[kRun];
            size_t i = 0;
            for (; i + kRun <= frames; i += kRun) {
                std::memcpy(words, audio + i * 2, sizeof words);
                for (size_t j = 0; j < kRun; ++j)
                    out[i + j] = static_cast<float>(words[j]) / 32768.0f;
            }
            // What the full runs leave over: of 600 frames, two runs take 512 and this loop the
            // last 88.
            for (; i < frames; ++i)
                out[i] = sampleAt(audio + i * 2, E);
            return;
        }
    }
    if (channels == 1) {
        for (size_t i = 0; i < frames; ++i)
            out[i] = sampleAt(audio + i * align, E);
        return;
    }
    // The average of a frame: 0.5 on the left and -0.25 on the right give 0.125.
    const float scale = 1.0f / static_cast<float>(channels);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (size_t c = 0; c < channels; ++c)
            sum += sampleAt(audio + i * align + c * width, E);
        out[i] = sum * scale;
    }
}

// Turns the run-time encoding into convert's template argument, once for a whole block. A new
// encoding needs a case here as well as in sampleAt.
void toMono(const unsigned char* audio, size_t frames, size_t align, size_t channels,
            SampleEncoding e, float* out) {
    switch (e) {
    case SampleEncoding::Pcm8:
        return convert<SampleEncoding::Pcm8>(audio, frames, align, channels, out);
    case SampleEncoding::Pcm16:
        return convert<SampleEncoding::Pcm16>(audio, frames, align, channels, out);
    case SampleEncoding::Pcm24:
        return convert<SampleEncoding::Pcm24>(audio, frames, align, channels, out);
    case SampleEncoding::Pcm32:
        return convert<SampleEncoding::Pcm32>(audio, frames, align, channels, out);
    case SampleEncoding::Float32:
        return convert<SampleEncoding::Float32>(audio, frames, align, channels, out);
    case SampleEncoding::Float64:
        return convert<SampleEncoding::Float64>(audio, frames, align, channels, out);
    case SampleEncoding::MuLaw:
        return convert<SampleEncoding::MuLaw>(audio, frames, align, channels, out);
    case SampleEncoding::ALaw:
        return convert<SampleEncoding::ALaw>(audio, frames, align, channels, out);
    }
}

} // namespace

// Holds the stream's state and is itself the ByteReader for a pipe; a regular file is walked
// through a MemoryBytes instead. Nothing here calls hold, so the walk's reads of a pipe all arrive
// in readBeyond.
struct SampleStream::Impl : ByteReader {
    std::string path;
    platform::UniqueFd fd;
    // A regular file: its bytes, mapped or copied.
    void* map = nullptr;
    size_t mapSize = 0;
    std::string copy;
    // Points into map or copy, so it is valid only as long as they are.
    const unsigned char* data = nullptr;
    size_t bytes = 0;
    // A pipe: the bytes read and not let go, from file offset bufferStart.
    bool pipe = false;
    std::vector<unsigned char> buffer;
    // The file offset of buffer's first byte; adding buffer.size() gives the offset of the next
    // byte to come from the pipe.
    uint64_t bufferStart = 0;
    // Set when read returns 0. The descriptor is closed at that moment, so readMore must not read
    // again.
    bool ended = false;

    Layout layout;
    SampleEncoding encoding = SampleEncoding::Pcm16;
    size_t align = 1;
    size_t channels = 1;
    uint64_t dataEnd = 0; // file offset where the audio ends at most
    size_t frames = 0;    // a regular file's frames
    size_t released = 0;  // frames before this may be gone

    ~Impl() override {
        if (map)
            ::munmap(map, mapSize);
    }

    // Takes over the descriptor and asks fstat about the descriptor itself, so the checks concern
    // the very file that is read. A regular file is loaded here; a pipe stays unread until
    // examine.
    void open(platform::UniqueFd descriptor) {
        fd = std::move(descriptor);
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0)
            failReading(errno, path);
        if (S_ISDIR(st.st_mode))
            fail("cannot read the file (it is a folder)", path);
        // A device or socket never ends (/dev/zero) or is no file at all; a pipe is read.
        if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
            fail("cannot read the file (it is a device)", path);
        pipe = S_ISFIFO(st.st_mode);
        if (!pipe)
            readRegular(st.st_size);
    }

    void readRegular(off_t fileSize) {
        if (fileSize > kReadWhole) {
            void* m =
                ::mmap(nullptr, static_cast<size_t>(fileSize), PROT_READ, MAP_PRIVATE, fd.get(), 0);
            // A mapping outlives its descriptor, so fd can be closed at once. When mapping fails,
            // the file is copied below instead of being refused.
            if (m != MAP_FAILED) {
                fd.reset();
                map = m;
                mapSize = static_cast<size_t>(fileSize);
                data = static_cast<const unsigned char*>(m);
                bytes = mapSize;
                return;
            }
        }
        // The size only sets the reservation: the loop runs until read returns 0, so the copy's
        // own length decides how many bytes there are.
        copy.reserve(static_cast<size_t>(fileSize));
        char block[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd.get(), block, sizeof block);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failReading(errno, path);
            if (n == 0)
                break;
            if (copy.size() > kLargestWave)
                fail("not a WAV file (more than 4 GB)", path);
            copy.append(block, static_cast<size_t>(n));
        }
        fd.reset();
        // Taken after the last append, since a growing string may move its bytes.
        data = reinterpret_cast<const unsigned char*>(copy.data());
        bytes = copy.size();
    }

    // Reads more of the pipe; false at its end.
    bool readMore(size_t want) {
        if (ended)
            return false;
        const uint64_t end = bufferStart + buffer.size();
        if (end > kLargestWave)
            fail("not a WAV file (more than 4 GB)", path);
        const size_t old = buffer.size();
        // The buffer grows by the whole request and is then cut back to what arrived, so that its
        // size counts only bytes really read. An error restores the old size before it throws.
        buffer.resize(old + want);
        for (;;) {
            const ssize_t n = ::read(fd.get(), buffer.data() + old, want);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                buffer.resize(old);
                failReading(errno, path);
            }
            buffer.resize(old + static_cast<size_t>(n));
            if (n == 0) {
                ended = true;
                fd.reset();
            }
            // A short read counts as progress: a pipe may give 4096 bytes of 65536 asked for, so
            // callers loop towards their own target.
            return n > 0;
        }
    }

    // The walk's view of a pipe: everything read is kept until the audio is found.
    size_t readBeyond(uint64_t offset, size_t count, unsigned char* out) override {
        if (offset < bufferStart)
            throw std::logic_error("wav: a pipe read behind what it kept");
        // Stops once the range is covered or the pipe ends. An offset far ahead makes everything
        // before it pass into the buffer, as a pipe cannot seek.
        while (bufferStart + buffer.size() < offset + count && readMore(kPipeRead)) {
        }
        const uint64_t end = bufferStart + buffer.size();
        if (offset >= end)
            return 0;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, end - offset));
        std::memcpy(out, buffer.data() + (offset - bufferStart), n);
        return n;
    }
    uint64_t size() const override { return kUnknownSize; }

    void examine() {
        MemoryBytes memory(data, bytes);
        ByteReader& reader = pipe ? static_cast<ByteReader&>(*this) : memory;
        layout = walkChunks(reader, Policy::Lenient);
        const Format& f = layout.format;
        if (!layout.riff)
            fail("not a WAV file", path);
        if (layout.badFormat)
            fail("invalid WAV format chunk", path);
        if (!layout.haveFormat)
            fail("WAV file without a format chunk", path);
        // The zero test on channels comes before the remainder, which would otherwise divide by
        // zero. Passing this line is what lets convert split a frame evenly and lets the frame
        // count divide by align.
        if (f.channels == 0 || f.channels > kMaxChannels || f.rate == 0 || f.blockAlign == 0 ||
            f.blockAlign % f.channels != 0)
            fail("invalid WAV format chunk", path);
        if (f.rate < kMinRate || f.rate > kMaxRate)
            fail("unsupported WAV sample rate (" + std::to_string(f.rate) + " Hz)", path);
        const std::optional<SampleEncoding> e = sampleEncoding(f, Policy::Lenient);
        if (!e)
            fail("unsupported WAV encoding (format tag " +
                     std::to_string(f.knownSubformat ? f.subTag : f.tag) + ", " +
                     std::to_string(f.bits) + " bits)",
                 path);
        // Tested after the format, so a file with an unsupported encoding is reported for that
        // even when it has no audio.
        if (!layout.haveData)
            fail("WAV file without a data chunk", path);
        encoding = *e;
        align = f.blockAlign;
        channels = f.channels;
        // For a pipe this is only what the chunk declares; the bytes may end sooner, and
        // pipeFrames takes the lower of the two.
        dataEnd = layout.dataOffset + layout.dataBytes;
        // A partial last frame is dropped: 10 bytes with an align of 4 make 2 frames.
        frames = static_cast<size_t>(layout.dataBytes / align);
    }

    // Frames ready in a pipe's buffer.
    size_t pipeFrames() const {
        // Counted in file offsets, so frames already let go are still included, while bytes of a
        // chunk after the audio are not.
        const uint64_t end = std::min(bufferStart + buffer.size(), dataEnd);
        return end > layout.dataOffset ? static_cast<size_t>((end - layout.dataOffset) / align) : 0;
    }
};

SampleStream::SampleStream(const std::string& path) : impl_(std::make_unique<Impl>()) {
    // Set before anything can fail, because the errors name it.
    impl_->path = path;
    platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        failReading(errno, path);
    impl_->open(std::move(fd));
    impl_->examine();
}

SampleStream::SampleStream(platform::UniqueFd fd, const std::string& path)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->open(std::move(fd));
    impl_->examine();
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
SampleStream::~SampleStream() = default;

SampleEncoding SampleStream::encoding() const {
    return impl_->encoding;
}
int SampleStream::rate() const {
    return static_cast<int>(impl_->layout.format.rate);
}
int SampleStream::channels() const {
    return impl_->layout.format.channels;
}

size_t SampleStream::fill(size_t end) {
    Impl& s = *impl_;
    if (!s.pipe)
        return std::min(end, s.frames);
    // Capped at the end of the audio, so a request far beyond it does not wait for bytes after the
    // data chunk.
    const uint64_t want =
        std::min<uint64_t>(s.layout.dataOffset + uint64_t{end} * s.align, s.dataEnd);
    while (s.bufferStart + s.buffer.size() < want) {
        const uint64_t missing = want - (s.bufferStart + s.buffer.size());
        // Asks for 64 kB at least and 1 MB at most: 100 missing bytes still request 65536, and 5
        // MB take several turns.
        if (!s.readMore(static_cast<size_t>(std::clamp<uint64_t>(missing, kPipeRead, kLetGo))))
            break;
    }
    return std::min(end, s.pipeFrames());
}

void SampleStream::read(size_t from, size_t count, float* out) {
    const Impl& s = *impl_;
    const uint64_t at = s.layout.dataOffset + uint64_t{from} * s.align;
    const unsigned char* audio;
    if (s.pipe) {
        // Released bytes stay until enough have gathered to drop, so this catches only reads of
        // bytes that are really gone.
        if (at < s.bufferStart)
            throw std::logic_error("wav: samples read after they were released");
        audio = s.buffer.data() + (at - s.bufferStart);
    } else {
        audio = s.data + at;
    }
    toMono(audio, count, s.align, s.channels, s.encoding, out);
}

void SampleStream::release(size_t before) {
    Impl& s = *impl_;
    // The mark only moves forward; a smaller value passed later changes nothing.
    s.released = std::max(s.released, before);
    if (!s.pipe)
        return;
    // Limited to what has been read, since bytes still in the pipe cannot be dropped from the
    // buffer.
    const uint64_t upTo = std::min(s.layout.dataOffset + uint64_t{s.released} * s.align,
                                   s.bufferStart + s.buffer.size());
    // Erasing moves the remaining bytes to the front, so it waits until 1 MB can go. With audio at
    // offset 44, an align of 2 and nothing dropped yet, release(500000) reaches 1000044 and keeps
    // the buffer; release(600000) reaches 1200044 and, if that much was read, drops it.
    if (upTo < s.bufferStart + kLetGo)
        return;
    const auto drop = static_cast<size_t>(upTo - s.bufferStart);
    s.buffer.erase(s.buffer.begin(), s.buffer.begin() + static_cast<std::ptrdiff_t>(drop));
    // Moves together with the erase, so that it still names the offset of buffer's first byte.
    s.bufferStart = upTo;
}

std::vector<float> SampleStream::readAll() {
    // The end is recognised by fill falling short, so the target doubles until it does. A regular
    // file of 100000 frames fills all of 100000, then 100000 of 200000, and the loop stops.
    size_t want = std::max<size_t>(impl_->frames, 1 << 16);
    size_t ready = fill(want);
    while (ready == want) {
        want *= 2;
        ready = fill(want);
    }
    // Sized by what is ready rather than by what the header declares.
    std::vector<float> samples(ready);
    read(0, ready, samples.data());
    return samples;
}

} // namespace wav
