// Sample-rate conversion to the decoder's 8000 Hz.
#pragma once

#include "WavSamples.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace listen {

// Resamples from sourceRate to 8000 Hz with a windowed-sinc low-pass below the lower of the
// two Nyquist frequencies, so that nothing above 4 kHz folds into the tone band.
std::vector<float> resampleTo8k(std::vector<float> samples, int sourceRate);

// The same conversion as a stream: the samples of another rate are read forward as the 8000 Hz
// samples are asked for, and released once no sample still to come needs them. Its samples
// are those resampleTo8k gives, to the last bit.
class Resampled8k : public wav::SampleSource {
  public:
    Resampled8k(wav::SampleSource& input, int sourceRate);
    size_t fill(size_t end) override;
    void read(size_t from, size_t count, float* out) override;
    void release(size_t before) override;

  private:
    void compute(size_t to);

    wav::SampleSource& input_;
    double scale_;
    double halfWidth_;
    double step_;
    bool ended_ = false;
    int64_t last_ = 0; // the input's last sample, once it ended
    size_t total_ = 0; // the samples in all, once the input ended
    size_t produced_ = 0;
    size_t outStart_ = 0; // the first sample held in out_
    std::vector<float> out_;
    std::vector<float> in_;
};

} // namespace listen
