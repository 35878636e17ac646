// The receiver's matched filters: for every window of one bit's length, how much of it is mark
// and how much space, and how much of its energy the two tones hold.
#pragma once

#include <cstddef>
#include <vector>

namespace listen {

struct BitMeasure {
    float mark = 0; // from -1 (all space) to 1 (all mark)
    float tone = 0; // share of the window's energy in the two tones, about 1 for a clean tone
};

class ToneWindows {
  public:
    ToneWindows(const std::vector<float>& samples, size_t window);
    // The window that starts at sample start; start must be below windows().
    BitMeasure at(size_t start);
    size_t windows() const { return windows_; }

  private:
    void fill(size_t from);

    const std::vector<float>& samples_;
    size_t window_;
    size_t windows_;
    size_t cacheStart_ = 0;
    std::vector<BitMeasure> cache_;
};

} // namespace listen
