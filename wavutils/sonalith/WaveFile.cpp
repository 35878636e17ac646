#include "WaveFile.h"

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
// Audio leaves the writer in blocks of this size.
constexpr size_t kWriteBuffer = 64 * 1024;

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagALaw = 6;
constexpr uint16_t kTagMuLaw = 7;

uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

void put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// libsndfile's subtype for a format chunk's tag and sample width; 0 when not read here.
int subtypeOf(uint16_t tag, uint16_t bits) {
    if (tag == kTagPcm) {
        switch (bits) {
        case 8:
            return SF_FORMAT_PCM_U8; // 8-bit WAV audio is unsigned
        case 16:
            return SF_FORMAT_PCM_16;
        case 24:
            return SF_FORMAT_PCM_24;
        case 32:
            return SF_FORMAT_PCM_32;
        }
    } else if (tag == kTagFloat) {
        if (bits == 32)
            return SF_FORMAT_FLOAT;
        if (bits == 64)
            return SF_FORMAT_DOUBLE;
    } else if (bits == 8 && (tag == kTagMuLaw || tag == kTagALaw)) {
        return tag == kTagMuLaw ? SF_FORMAT_ULAW : SF_FORMAT_ALAW;
    }
    return 0;
}

// The format chunk's tag for an encoding written here.
uint16_t tagOf(int subtype) {
    switch (subtype) {
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return kTagFloat;
    case SF_FORMAT_ULAW:
        return kTagMuLaw;
    case SF_FORMAT_ALAW:
        return kTagALaw;
    default:
        return kTagPcm;
    }
}

bool writeAll(int fd, const unsigned char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

} // namespace

WaveSource::~WaveSource() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<WaveSource> WaveSource::open(const std::string& path, WaveKind& kind) {
    kind = WaveKind::NotWave;
    std::unique_ptr<WaveSource> s(new WaveSource);
    s->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (s->fd_ < 0)
        return nullptr;
    // One read takes a segment file in whole; a short read means the end of the file, which
    // is confirmed below before the file is called damaged.
    // The read lands in one buffer kept for the process and only the bytes read are kept:
    // fresh memory for every file would cost more than the read itself.
    static thread_local std::unique_ptr<unsigned char[]> scratch(new unsigned char[kFirstRead]);
    ssize_t n;
    do
        n = ::read(s->fd_, scratch.get(), kFirstRead);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return nullptr; // a folder, or a read error
    s->head_.assign(scratch.get(), scratch.get() + n);
    s->size_ = static_cast<uint64_t>(n);
    if (s->head_.size() < kFirstRead) {
        kind = s->examine();
        if (kind != WaveKind::Damaged) {
            ::close(s->fd_);
            s->fd_ = -1;
            return s;
        }
    }
    struct stat st;
    if (::fstat(s->fd_, &st) != 0)
        return nullptr;
    s->size_ = static_cast<uint64_t>(st.st_size);
    kind = s->examine();
    return s;
}

bool WaveSource::readAt(uint64_t offset, size_t size, unsigned char* out) const {
    if (offset + size <= head_.size()) {
        std::memcpy(out, head_.data() + offset, size);
        return true;
    }
    if (fd_ < 0)
        return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

const unsigned char* WaveSource::inMemory(uint64_t offset, uint64_t size) const {
    return offset + size <= head_.size() ? head_.data() + offset : nullptr;
}

// Walks the chunks up to the data chunk. A file cut short must not pass as a shorter
// recording, so a data chunk longer than what follows it makes the file damaged whoever
// reads it.
WaveKind WaveSource::examine() {
    unsigned char riff[12];
    if (!readAt(0, sizeof riff, riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return WaveKind::NotWave;
    bool haveFormat = false;
    uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    uint64_t pos = 12;
    unsigned char chunk[8];
    while (pos + 8 <= size_ && readAt(pos, 8, chunk)) {
        const uint64_t length = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16 && !haveFormat) {
            unsigned char f[16];
            if (!readAt(pos + 8, sizeof f, f))
                return WaveKind::Foreign;
            haveFormat = true;
            tag = le16(f);
            channels = le16(f + 2);
            rate = le32(f + 4);
            blockAlign = le16(f + 12);
            bits = le16(f + 14);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (length > size_ - (pos + 8))
                return WaveKind::Damaged;
            const int subtype = subtypeOf(tag, bits);
            // Only plainly described audio is read here; libsndfile judges the rest, and
            // an empty data chunk, which it may take for an unfinished recording.
            if (!haveFormat || subtype == 0 || channels < 1 || channels > 1024 || rate < 1 ||
                rate > 0x7FFFFFFF || blockAlign != channels * bytesPerSample(subtype) ||
                length == 0)
                return WaveKind::Foreign;
            layout_.subtype = subtype;
            layout_.channels = channels;
            layout_.sampleRate = static_cast<int>(rate);
            layout_.frameBytes = blockAlign;
            layout_.dataOffset = pos + 8;
            layout_.frames = length / blockAlign;
            return WaveKind::Native;
        }
        pos += 8 + length + (length & 1);
    }
    return WaveKind::Foreign;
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

WaveWriter::~WaveWriter() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<WaveWriter> WaveWriter::create(const std::string& path, int sampleRate,
                                               int channels, int subtype) {
    const int bytes = bytesPerSample(subtype);
    if (!writesNatively(subtype) || channels < 1 || channels > 1024 || sampleRate < 1)
        return nullptr;
    std::unique_ptr<WaveWriter> w(new WaveWriter);
    w->fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (w->fd_ < 0)
        return nullptr;
    w->subtype_ = subtype;
    w->frameBytes_ = bytes * channels;
    // RIFF, a format chunk (with its extension size for any encoding but integer PCM), a fact
    // chunk for those encodings, and the data chunk's heading.
    const uint16_t tag = tagOf(subtype);
    const bool extended = tag != kTagPcm;
    const uint32_t fmtBytes = extended ? 18 : 16;
    w->header_ = 12 + 8 + fmtBytes + (extended ? 12 : 0) + 8;
    w->buffer_.reserve(kWriteBuffer);
    w->buffer_.resize(w->header_);
    unsigned char* h = w->buffer_.data();
    std::memcpy(h, "RIFF\0\0\0\0WAVEfmt ", 16);
    put32(h + 16, fmtBytes);
    put16(h + 20, tag);
    put16(h + 22, static_cast<uint32_t>(channels));
    put32(h + 24, static_cast<uint32_t>(sampleRate));
    put32(h + 28, static_cast<uint32_t>(sampleRate) * static_cast<uint32_t>(w->frameBytes_));
    put16(h + 32, static_cast<uint32_t>(w->frameBytes_));
    put16(h + 34, static_cast<uint32_t>(bytes * 8));
    unsigned char* p = h + 20 + fmtBytes;
    if (extended) {
        put16(h + 36, 0);
        std::memcpy(p, "fact\4\0\0\0\0\0\0\0", 12);
        p += 12;
    }
    std::memcpy(p, "data\0\0\0\0", 8);
    return w;
}

bool WaveWriter::flush() {
    if (!failed_ && !buffer_.empty() && !writeAll(fd_, buffer_.data(), buffer_.size()))
        failed_ = true;
    buffer_.clear();
    return !failed_;
}

bool WaveWriter::append(const void* bytes, size_t size) {
    if (failed_)
        return false;
    const auto* p = static_cast<const unsigned char*>(bytes);
    if (buffer_.size() + size > kWriteBuffer && !flush())
        return false;
    if (size >= kWriteBuffer) {
        if (!writeAll(fd_, p, size))
            failed_ = true;
    } else {
        buffer_.insert(buffer_.end(), p, p + size);
    }
    if (!failed_)
        dataBytes_ += size;
    return !failed_;
}

bool WaveWriter::appendFrom(int fd, uint64_t offset, uint64_t size) {
    if (!flush())
        return false;
    off_t in = static_cast<off_t>(offset);
    uint64_t left = size;
    while (left > 0) {
        const ssize_t n = ::copy_file_range(fd, &in, fd_, nullptr, left, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // another file system, or no kernel support: copied below
        left -= static_cast<uint64_t>(n);
        dataBytes_ += static_cast<uint64_t>(n);
    }
    std::vector<unsigned char> block(left > 0 ? kWriteBuffer : 0);
    while (left > 0) {
        const size_t want = left < block.size() ? static_cast<size_t>(left) : block.size();
        const ssize_t n = ::pread(fd, block.data(), want, in);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !writeAll(fd_, block.data(), static_cast<size_t>(n))) {
            failed_ = true;
            return false;
        }
        in += n;
        left -= static_cast<uint64_t>(n);
        dataBytes_ += static_cast<uint64_t>(n);
    }
    return true;
}

bool WaveWriter::finish() {
    // A data chunk of odd length is followed by a pad byte.
    if ((dataBytes_ & 1) && !failed_) {
        buffer_.push_back(0);
    }
    const bool flushed = flush();
    bool ok = flushed;
    if (ok) {
        const uint64_t riff = header_ - 8 + dataBytes_ + (dataBytes_ & 1);
        unsigned char sizes[4];
        put32(sizes, static_cast<uint32_t>(riff));
        ok = ::pwrite(fd_, sizes, 4, 4) == 4;
        if (ok && header_ > 44) { // the fact chunk's frame count
            put32(sizes, static_cast<uint32_t>(dataBytes_ / static_cast<uint64_t>(frameBytes_)));
            ok = ::pwrite(fd_, sizes, 4, static_cast<off_t>(header_ - 12)) == 4;
        }
        put32(sizes, static_cast<uint32_t>(dataBytes_));
        ok = ok && ::pwrite(fd_, sizes, 4, static_cast<off_t>(header_ - 4)) == 4;
    }
    if (::close(fd_) != 0)
        ok = false;
    fd_ = -1;
    return ok;
}

} // namespace sonalith
