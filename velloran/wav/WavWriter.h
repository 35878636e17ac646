// Writing RIFF/WAVE files: the one header layout, and a writer that appends audio to a
// descriptor it is given and fixes the header's sizes at the end.
//
// The header is RIFF, a format chunk, and the data chunk's heading. Integer PCM has the plain
// 16-byte format chunk; every other encoding the 18-byte one (with an empty extension) and a
// fact chunk holding the frame count, as players expect of them.
#pragma once

#include "UniqueFd.h"
#include "WavChunks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wav {

struct WriteFormat {
    SampleEncoding encoding = SampleEncoding::Pcm16;
    uint16_t channels = 1;
    uint32_t rate = 8000;
};

// The header of a file holding dataBytes of audio (a pad byte after an odd count is counted in
// the RIFF size, not in dataBytes).
std::string waveHeader(const WriteFormat& format, uint64_t dataBytes);

// Appends audio to a new file through a buffer. Every failure throws platform::RuntimeError
// with the system's reason and the path ("Disk full: PATH (No space left on device)"); short
// writes are retried and interrupted ones restarted.
class Writer {
  public:
    // Takes the descriptor, open for writing at the file's start; path names it in errors.
    Writer(platform::UniqueFd fd, std::string path, const WriteFormat& format);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void append(const void* bytes, size_t size);
    // Appends size bytes of another descriptor from offset, in the kernel where it can;
    // sourcePath names that file when its read fails.
    void appendFrom(int fd, uint64_t offset, uint64_t size, const std::string& sourcePath);
    // Writes the pad byte and the header's sizes, and closes the file.
    void finish();

    uint64_t dataBytes() const { return dataBytes_; }
    const std::string& path() const { return path_; }

  private:
    void flush();
    void writeAll(const unsigned char* p, size_t n);
    void writeAt(uint64_t offset, const std::string& bytes);

    platform::UniqueFd fd_;
    std::string path_;
    WriteFormat format_;
    size_t headerBytes_ = 0;
    uint64_t dataBytes_ = 0;
    std::vector<unsigned char> buffer_;
};

} // namespace wav
