#include "ToneWindows.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace listen {
namespace {

constexpr int kSampleRate = 8000;
constexpr int kMark = 1400;
constexpr int kSpace = 1800;
// Both tones repeat every 40 samples at 8000 Hz (1400/8000 = 7/40, 1800/8000 = 9/40), so one
// table of 40 phases serves every sample.
constexpr size_t kPeriod = 40;
constexpr size_t kBlock = 1 << 15;

struct Phases {
    std::complex<double> mark[kPeriod];
    std::complex<double> space[kPeriod];
};

const Phases& phases() {
    static const Phases p = [] {
        Phases t;
        for (size_t k = 0; k < kPeriod; ++k) {
            const double a = 2 * std::numbers::pi * static_cast<double>(k) / kSampleRate;
            t.mark[k] = std::polar(1.0, -a * kMark);
            t.space[k] = std::polar(1.0, -a * kSpace);
        }
        return t;
    }();
    return p;
}

} // namespace

ToneWindows::ToneWindows(const std::vector<float>& samples, size_t window)
    : samples_(samples), window_(std::max<size_t>(window, 1)),
      windows_(samples.size() >= window_ ? samples.size() - window_ + 1 : 0) {}

BitMeasure ToneWindows::at(size_t start) {
    if (start < cacheStart_ || start >= cacheStart_ + cache_.size())
        fill(start >= window_ ? start - window_ : 0); // a little behind, for the look back
    return cache_[start - cacheStart_];
}

// Slides the two single-frequency sums and the energy over the block: each step adds the
// sample entering the window and takes away the one leaving it.
void ToneWindows::fill(size_t from) {
    const Phases& ph = phases();
    const size_t end = std::min(windows_, from + kBlock);
    cacheStart_ = from;
    cache_.resize(end - from);
    std::complex<double> mark, space;
    double energy = 0;
    for (size_t k = from; k < from + window_; ++k) {
        const double x = samples_[k];
        mark += x * ph.mark[k % kPeriod];
        space += x * ph.space[k % kPeriod];
        energy += x * x;
    }
    const double half = static_cast<double>(window_) / 2;
    for (size_t s = from; s < end; ++s) {
        if (s > from) {
            const double out = samples_[s - 1], in = samples_[s + window_ - 1];
            mark += in * ph.mark[(s + window_ - 1) % kPeriod] - out * ph.mark[(s - 1) % kPeriod];
            space += in * ph.space[(s + window_ - 1) % kPeriod] - out * ph.space[(s - 1) % kPeriod];
            energy += in * in - out * out;
        }
        const double pm = std::norm(mark), ps = std::norm(space);
        const double sum = pm + ps;
        BitMeasure& m = cache_[s - from];
        // Digital silence measures as neither tone.
        if (sum <= 1e-18 || energy <= 1e-15) {
            m = {};
            continue;
        }
        m.mark = static_cast<float>((pm - ps) / sum);
        m.tone =
            static_cast<float>(sum / (half * half) / (2 * energy / static_cast<double>(window_)));
    }
}

} // namespace listen
