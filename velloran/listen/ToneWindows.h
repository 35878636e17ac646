// The receiver's matched filters: for windows of about one bit's length, how much of each is
// mark and how much space, and how much of its energy the two tones hold.
#pragma once

#include "WavSamples.h"

#include <complex>
#include <cstddef>
#include <vector>

namespace listen {

struct BitMeasure {
    float mark = 0;  // the mark tone's power in the window, in squared full scale
    float space = 0; // the space tone's
    float tone = 0;  // share of the window's energy in the two tones, about 1 for a clean tone
};

// The two tones' sums and the energy of a few samples.
struct BlockSums {
    std::complex<float> mark, space;
    float energy = 0;
};

// Windows of `blocks` blocks of `stride` samples each, one starting at every block boundary:
// a stride of a few samples keeps the timing well inside a bit at a fraction of the work.
// The samples are read forward as the windows are asked for; with `releasing`, the samples
// well behind the windows in use are released, so that a stream is read in one pass.
class ToneWindows {
  public:
    ToneWindows(wav::SampleSource& samples, size_t stride, size_t blocks, bool releasing = false);
    // Whether the window that starts at sample index * stride lies wholly in the samples.
    bool has(size_t index) {
        return index < windows_ || (!ended_ && extend(index) && index < windows_);
    }
    // The window that starts at sample index * stride; has(index) must be true.
    BitMeasure at(size_t index);
    // The windows known to lie in the samples: every index below this has a window.
    size_t windows() const { return windows_; }
    size_t stride() const { return stride_; }
    size_t samples() const { return stride_ * blocks_; } // a window's length

  private:
    bool extend(size_t index);
    void fill(size_t from);

    wav::SampleSource& samples_;
    size_t stride_;
    size_t blocks_;
    bool releasing_;
    size_t windows_ = 0; // windows known to lie in the samples
    bool ended_ = false; // the samples end at windows_
    size_t cacheStart_ = 0;
    std::vector<BitMeasure> cache_;
    std::vector<BlockSums> blockSums_;
    std::vector<float> buffer_;
};

} // namespace listen
