#include "WaveFile.h"

#include "WavChunks.h"
#include "sonalith.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonalith {
namespace {

// Segment files are a few kilobytes: one read takes them in whole.
constexpr size_t kFirstRead = WAV_SMALL_FILE_BYTES;

// libsndfile's subtype for an encoding read here.
int subtypeOf(wav::SampleEncoding encoding) {
    switch (encoding) {
    case wav::SampleEncoding::Pcm8:
        return SF_FORMAT_PCM_U8; // 8-bit WAV audio is unsigned
    case wav::SampleEncoding::Pcm16:
        return SF_FORMAT_PCM_16;
    case wav::SampleEncoding::Pcm24:
        return SF_FORMAT_PCM_24;
    case wav::SampleEncoding::Pcm32:
        return SF_FORMAT_PCM_32;
    case wav::SampleEncoding::Float32:
        return SF_FORMAT_FLOAT;
    case wav::SampleEncoding::Float64:
        return SF_FORMAT_DOUBLE;
    case wav::SampleEncoding::MuLaw:
        return SF_FORMAT_ULAW;
    case wav::SampleEncoding::ALaw:
        return SF_FORMAT_ALAW;
    }
    return 0;
}

} // namespace

// The file's bytes for the chunk walk: its first read from memory, the rest from the file.
class WaveSource::Bytes : public wav::ByteReader {
  public:
    explicit Bytes(const WaveSource& source) : source_(source) {
        hold(source.head_.data(), source.head_.size());
    }
    uint64_t size() const override { return source_.size_; }

  protected:
    size_t readBeyond(uint64_t offset, size_t count, unsigned char* out) override {
        const std::vector<unsigned char>& head = source_.head_;
        if (!source_.fd_) {
            if (offset >= head.size())
                return 0;
            const size_t n = std::min<size_t>(count, head.size() - static_cast<size_t>(offset));
            std::memcpy(out, head.data() + offset, n);
            return n;
        }
        size_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(source_.fd_.get(), out + done, count - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // the end, or a read error: the walk sees the file end there
            done += static_cast<size_t>(n);
        }
        return done;
    }

  private:
    const WaveSource& source_;
};

std::unique_ptr<WaveSource> WaveSource::open(const std::string& path, WaveKind& kind) {
    kind = WaveKind::NotWave;
    std::unique_ptr<WaveSource> s(new WaveSource);
    s->fd_.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!s->fd_)
        return nullptr;
    // One read takes a segment file in whole; a short read means the end of the file, which
    // is confirmed below before the file is called damaged.
    // The read lands in one buffer kept for the process and only the bytes read are kept:
    // fresh memory for every file would cost more than the read itself.
    static thread_local std::unique_ptr<unsigned char[]> scratch(new unsigned char[kFirstRead]);
    ssize_t n;
    do
        n = ::read(s->fd_.get(), scratch.get(), kFirstRead);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return nullptr; // a folder, or a read error
    s->head_.assign(scratch.get(), scratch.get() + n);
    s->size_ = static_cast<uint64_t>(n);
    if (s->head_.size() < kFirstRead) {
        kind = s->examine();
        if (kind != WaveKind::Damaged) {
            s->fd_.reset();
            return s;
        }
    }
    struct stat st;
    if (::fstat(s->fd_.get(), &st) != 0)
        return nullptr;
    s->size_ = static_cast<uint64_t>(st.st_size);
    kind = s->examine();
    return s;
}

const unsigned char* WaveSource::inMemory(uint64_t offset, uint64_t size) const {
    return offset + size <= head_.size() ? head_.data() + offset : nullptr;
}

// Walks the chunks up to the data chunk, strictly: a file cut short must not pass as a shorter
// recording, so a data chunk longer than what follows it makes the file damaged whoever reads
// it; audio that is not exactly one of the encodings here is left to libsndfile.
WaveKind WaveSource::examine() {
    Bytes bytes(*this);
    const wav::Layout walk = wav::walkChunks(bytes, wav::Policy::Strict);
    if (!walk.riff)
        return WaveKind::NotWave;
    if (!walk.haveData)
        return WaveKind::Foreign;
    if (walk.cutShort)
        return WaveKind::Damaged;
    const wav::Format& f = walk.format;
    const std::optional<wav::SampleEncoding> encoding =
        walk.haveFormat ? wav::sampleEncoding(f, wav::Policy::Strict) : std::nullopt;
    // Only plainly described audio is read here; libsndfile judges the rest, and an empty
    // data chunk, which it may take for an unfinished recording.
    if (!encoding || f.channels < 1 || f.channels > 1024 || f.rate < 1 || f.rate > 0x7FFFFFFF ||
        walk.dataBytes == 0)
        return WaveKind::Foreign;
    layout_.subtype = subtypeOf(*encoding);
    layout_.channels = f.channels;
    layout_.sampleRate = static_cast<int>(f.rate);
    layout_.frameBytes = f.blockAlign;
    layout_.extensible = f.extensible();
    layout_.dataOffset = walk.dataOffset;
    layout_.frames = walk.dataBytes / f.blockAlign;
    return WaveKind::Native;
}

int bytesPerSample(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

bool writesNatively(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return true;
    default:
        return false;
    }
}

wav::SampleEncoding encodingOf(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_U8:
        return wav::SampleEncoding::Pcm8;
    case SF_FORMAT_PCM_24:
        return wav::SampleEncoding::Pcm24;
    case SF_FORMAT_PCM_32:
        return wav::SampleEncoding::Pcm32;
    case SF_FORMAT_FLOAT:
        return wav::SampleEncoding::Float32;
    case SF_FORMAT_DOUBLE:
        return wav::SampleEncoding::Float64;
    case SF_FORMAT_ULAW:
        return wav::SampleEncoding::MuLaw;
    case SF_FORMAT_ALAW:
        return wav::SampleEncoding::ALaw;
    default:
        return wav::SampleEncoding::Pcm16;
    }
}

} // namespace sonalith
