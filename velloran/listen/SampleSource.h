// Where the receiver reads its 8000 Hz samples from: a vector in memory, or a WAV file read
// piece by piece, so that a long prompt is never held whole.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

namespace listen {

class SampleSource {
  public:
    virtual ~SampleSource() = default;
    virtual size_t size() const = 0;
    // Samples [from, from + count), all inside size().
    virtual void read(size_t from, size_t count, float* out) const = 0;
};

class VectorSource : public SampleSource {
  public:
    explicit VectorSource(const std::vector<float>& samples) : samples_(samples) {}
    size_t size() const override { return samples_.size(); }
    void read(size_t from, size_t count, float* out) const override {
        if (count)
            std::memcpy(out, samples_.data() + from, count * sizeof(float));
    }

  private:
    const std::vector<float>& samples_;
};

} // namespace listen
