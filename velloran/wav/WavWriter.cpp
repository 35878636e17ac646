/*
 * Writes a WAV file front to back through a 64 kB buffer and fills in its sizes at the end. The
 * constructor buffers a header for zero audio bytes, append and appendFrom add audio behind it and
 * count it in dataBytes_, and finish pads, flushes and overwrites the size fields. finish must
 * come last: until then the header describes no audio. It goes back with pwrite, so the descriptor
 * has to be seekable.
 */
#include "WavWriter.h"

#include "Errors.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace wav {
namespace {

// Audio leaves the writer in blocks of this size.
constexpr size_t kWriteBuffer = 64 * 1024;

// Appends the low bytes of value, lowest first: 0x1234 with a size of 2 adds 0x34, then 0x12.
void put(std::string& out, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

uint16_t tagOf(SampleEncoding encoding) {
    switch (encoding) {
    case SampleEncoding::Float32:
    case SampleEncoding::Float64:
        return kTagFloat;
    case SampleEncoding::MuLaw:
        return kTagMuLaw;
    case SampleEncoding::ALaw:
        return kTagALaw;
    default:
        return kTagPcm;
    }
}

} // namespace

std::string waveHeader(const WriteFormat& format, uint64_t dataBytes) {
    const uint16_t tag = tagOf(format.encoding);
    // Encodings other than PCM get an 18-byte fmt body and a fact chunk, which makes the header 58
    // bytes instead of 44.
    const bool extended = tag != kTagPcm;
    const auto bytes = static_cast<uint32_t>(sampleBytes(format.encoding));
    const uint32_t frameBytes = bytes * format.channels;
    const uint32_t fmtBytes = extended ? 18 : 16;
    const uint32_t headerBytes = 12 + 8 + fmtBytes + (extended ? 12 : 0) + 8;
    std::string h = "RIFF";
    // Leaves out the first 8 bytes of the file but counts the pad: 5 bytes of mono pcm8 give 44 -
    // 8 + 5 + 1 = 42, while the data chunk still says 5.
    put(h, static_cast<uint32_t>(headerBytes - 8 + dataBytes + (dataBytes & 1)), 4);
    h += "WAVEfmt ";
    put(h, fmtBytes, 4);
    put(h, tag, 2);
    put(h, format.channels, 2);
    put(h, format.rate, 4);
    put(h, format.rate * frameBytes, 4); // bytes a second
    put(h, frameBytes, 2);
    put(h, bytes * 8, 2);
    if (extended) {
        put(h, 0, 2); // no extension
        h += "fact";
        put(h, 4, 4);
        put(h, static_cast<uint32_t>(frameBytes ? dataBytes / frameBytes : 0), 4);
    }
    h += "data";
    put(h, static_cast<uint32_t>(dataBytes), 4);
    return h;
}

Writer::Writer(platform::UniqueFd fd, std::string path, const WriteFormat& format)
    : fd_(std::move(fd)), path_(std::move(path)), format_(format) {
    const std::string header = waveHeader(format_, 0);
    headerBytes_ = header.size();
    buffer_.reserve(kWriteBuffer);
    buffer_.assign(header.begin(), header.end());
}

void Writer::writeAll(const unsigned char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd_.get(), p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            throw platform::errorFromErrno(errno, path_);
        if (w == 0) // no room and no reason given: the disk is as good as full
            throw platform::errorFromErrno(ENOSPC, path_);
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void Writer::writeAt(uint64_t offset, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::pwrite(fd_.get(), bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            throw platform::errorFromErrno(w < 0 ? errno : ENOSPC, path_);
        done += static_cast<size_t>(w);
    }
}

void Writer::flush() {
    if (!buffer_.empty()) {
        // The buffer is emptied first: after a failure nothing is written twice.
        std::vector<unsigned char> pending;
        pending.swap(buffer_);
        writeAll(pending.data(), pending.size());
        // The emptied block goes back to buffer_, so that its capacity is reused.
        pending.clear();
        buffer_.swap(pending);
    }
}

void Writer::append(const void* bytes, size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    // Flushed first, so that buffered bytes stay ahead of a large block written directly.
    if (buffer_.size() + size > kWriteBuffer)
        flush();
    if (size >= kWriteBuffer)
        writeAll(p, size);
    else
        buffer_.insert(buffer_.end(), p, p + size);
    dataBytes_ += size;
}

void Writer::appendFrom(int fd, uint64_t offset, uint64_t size, const std::string& sourcePath) {
    // The copies below go straight to the descriptor's current position, so buffered bytes must be
    // in the file before them.
    flush();
    auto in = static_cast<off_t>(offset);
    uint64_t left = size;
    while (left > 0) {
        // The call advances in and leaves the source's own position alone; the null output offset
        // makes it use and advance the writer's position.
        const ssize_t n = ::copy_file_range(fd, &in, fd_.get(), nullptr, left, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // These errors end the copy. Others fall through to the loop below, which resumes at in
        // with the bytes still left.
        if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EIO || errno == EFBIG))
            throw platform::errorFromErrno(errno, path_);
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
        if (n < 0)
            throw platform::errorFromErrno(errno, sourcePath);
        if (n == 0) // the source shrank under us
            throw platform::RuntimeError(
                platform::err::InputPastEndOfFile,
                platform::errorDescription(platform::err::InputPastEndOfFile), 0, sourcePath);
        writeAll(block.data(), static_cast<size_t>(n));
        in += n;
        left -= static_cast<uint64_t>(n);
        dataBytes_ += static_cast<uint64_t>(n);
    }
}

void Writer::finish() {
    // A data chunk of odd length is followed by a pad byte.
    if (dataBytes_ & 1)
        buffer_.push_back(0);
    // Has to come before the patches: a short file's header is still in the buffer and would land
    // on top of them. The pad bypassed append, so dataBytes_ does not count it.
    flush();
    const std::string header = waveHeader(format_, dataBytes_);
    // The RIFF size, and from the fact chunk on (the frame count and the data size).
    writeAt(4, header.substr(4, 4));
    // In a 44-byte header, offset 36 is the start of the data chunk. In a 58-byte one it is the
    // last two bytes of the fmt chunk, rewritten unchanged, and fact follows at 38.
    writeAt(36, header.substr(36));
    // Closed explicitly and checked, because some file systems report a failed write only at this
    // point.
    if (fd_.close() != 0)
        throw platform::errorFromErrno(errno, path_);
}

} // namespace wav
