// WAV audio as a stream of samples: any encoding read here, as mono samples at the file's own
// rate. The stream goes forward only and keeps what its reader has not released, so that a
// pipe (standard input) is read once while a reader looks back a bounded way.
#pragma once

#include "UniqueFd.h"
#include "WavChunks.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace wav {

// Samples read forward with a look-back as far as the reader has not released.
class SampleSource {
  public:
    virtual ~SampleSource() = default;
    // Makes the samples up to `end` ready; returns where the ready samples end: `end`, or
    // less when the signal ends first.
    virtual size_t fill(size_t end) = 0;
    // Samples [from, from + count): ready and not released.
    virtual void read(size_t from, size_t count, float* out) = 0;
    // The reader needs no sample before `before` again: a stream may let them go.
    virtual void release(size_t before) { (void)before; }
};

// Samples held in memory.
class VectorSource : public SampleSource {
  public:
    explicit VectorSource(const std::vector<float>& samples) : samples_(samples) {}
    size_t fill(size_t end) override { return end < samples_.size() ? end : samples_.size(); }
    void read(size_t from, size_t count, float* out) override {
        if (count)
            std::memcpy(out, samples_.data() + from, count * sizeof(float));
    }

  private:
    const std::vector<float>& samples_;
};

// A WAV file's frames as mono samples (its channels averaged), read under the lenient policy:
// integer PCM of 1 to 32 bits, float of 32 or 64, µ-law and A-law, plain or extensible; 1 to
// 64 channels at 4000 to 768000 Hz. A regular file of 1 MB or less is read whole, a larger one
// mapped; a pipe is read as the samples are asked for. A device or socket is refused: it
// never ends or is no file. Every error is a platform::RuntimeError naming the file.
class SampleStream : public SampleSource {
  public:
    explicit SampleStream(const std::string& path);
    // Reads an open descriptor (standard input); path names it in errors.
    SampleStream(platform::UniqueFd fd, const std::string& path);
    ~SampleStream() override;
    SampleStream(const SampleStream&) = delete;
    SampleStream& operator=(const SampleStream&) = delete;

    SampleEncoding encoding() const;
    int rate() const;
    int channels() const;

    size_t fill(size_t end) override;
    void read(size_t from, size_t count, float* out) override;
    void release(size_t before) override;

    // Every frame from the first, when none was released.
    std::vector<float> readAll();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace wav
