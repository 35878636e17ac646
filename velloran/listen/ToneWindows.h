// The receiver's matched filters: for windows of about one bit's length, how much of each is
// mark and how much space, and how much of its energy the two tones hold.
#pragma once

#include "SampleSource.h"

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
class ToneWindows {
  public:
    ToneWindows(const SampleSource& samples, size_t stride, size_t blocks);
    // The window that starts at sample index * stride; index must be below windows().
    BitMeasure at(size_t index);
    size_t windows() const { return windows_; }
    size_t stride() const { return stride_; }
    size_t samples() const { return stride_ * blocks_; } // a window's length

  private:
    void fill(size_t from);

    const SampleSource& samples_;
    size_t stride_;
    size_t blocks_;
    size_t windows_;
    size_t cacheStart_ = 0;
    std::vector<BitMeasure> cache_;
    std::vector<BlockSums> blockSums_;
    std::vector<float> buffer_;
};

} // namespace listen
