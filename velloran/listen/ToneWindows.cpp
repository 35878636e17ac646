#include "ToneWindows.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace listen {
namespace {

constexpr int kSampleRate = 8000;
constexpr int kMark = 1400;
constexpr int kSpace = 1800;
// Both tones repeat every 40 samples at 8000 Hz (1400/8000 = 7/40, 1800/8000 = 9/40), so one
// table of 40 phases serves every sample.
constexpr size_t kPeriod = 40;
constexpr size_t kCacheWindows = 1 << 14;

struct Phases {
    std::complex<float> mark[kPeriod];
    std::complex<float> space[kPeriod];
};

const Phases& phases() {
    static const Phases p = [] {
        Phases t;
        for (size_t k = 0; k < kPeriod; ++k) {
            const double a = 2 * std::numbers::pi * static_cast<double>(k) / kSampleRate;
            t.mark[k] = std::complex<float>(std::polar(1.0, -a * kMark));
            t.space[k] = std::complex<float>(std::polar(1.0, -a * kSpace));
        }
        return t;
    }();
    return p;
}

} // namespace

ToneWindows::ToneWindows(const std::vector<float>& samples, size_t stride, size_t blocks)
    : samples_(samples), stride_(std::max<size_t>(stride, 1)), blocks_(std::max<size_t>(blocks, 1)),
      windows_(samples.size() / stride_ >= blocks_ ? samples.size() / stride_ - blocks_ + 1 : 0) {}

BitMeasure ToneWindows::at(size_t index) {
    if (index < cacheStart_ || index >= cacheStart_ + cache_.size())
        fill(index >= blocks_ ? index - blocks_ : 0); // a little behind, for the look back
    return cache_[index - cacheStart_];
}

// Sums each block once, then slides the window over the blocks: each step adds the block
// entering the window and takes away the one leaving it.
void ToneWindows::fill(size_t from) {
    const Phases& ph = phases();
    const size_t end = std::min(windows_, from + kCacheWindows);
    const size_t blockCount = end - from + blocks_ - 1;
    markBlocks_.assign(blockCount, {});
    spaceBlocks_.assign(blockCount, {});
    energyBlocks_.assign(blockCount, 0);
    size_t k = from * stride_;
    size_t phase = k % kPeriod;
    for (size_t b = 0; b < blockCount; ++b) {
        std::complex<float> m, s;
        float e = 0;
        for (size_t i = 0; i < stride_; ++i, ++k) {
            const float x = samples_[k];
            m += x * ph.mark[phase];
            s += x * ph.space[phase];
            e += x * x;
            if (++phase == kPeriod)
                phase = 0;
        }
        markBlocks_[b] = m;
        spaceBlocks_[b] = s;
        energyBlocks_[b] = e;
    }

    cacheStart_ = from;
    cache_.resize(end - from);
    std::complex<double> mark, space;
    double energy = 0;
    for (size_t b = 0; b < blocks_; ++b) {
        mark += std::complex<double>(markBlocks_[b]);
        space += std::complex<double>(spaceBlocks_[b]);
        energy += energyBlocks_[b];
    }
    const double half = static_cast<double>(samples()) / 2;
    const double scale = 1 / (half * half) * static_cast<double>(samples()) / 2;
    for (size_t w = 0; w < cache_.size(); ++w) {
        if (w > 0) {
            mark += std::complex<double>(markBlocks_[w + blocks_ - 1]) -
                    std::complex<double>(markBlocks_[w - 1]);
            space += std::complex<double>(spaceBlocks_[w + blocks_ - 1]) -
                     std::complex<double>(spaceBlocks_[w - 1]);
            energy += static_cast<double>(energyBlocks_[w + blocks_ - 1]) - energyBlocks_[w - 1];
        }
        const double pm = std::norm(mark), ps = std::norm(space);
        const double sum = pm + ps;
        BitMeasure& out = cache_[w];
        // Digital silence measures as neither tone.
        if (sum <= 1e-18 || energy <= 1e-15) {
            out = {};
            continue;
        }
        out.mark = static_cast<float>((pm - ps) / sum);
        out.tone = static_cast<float>(sum * scale / energy);
    }
}

} // namespace listen
