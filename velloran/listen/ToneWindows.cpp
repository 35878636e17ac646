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
constexpr size_t kCacheWindows = 1 << 12;

// cos and -sin of each tone at every phase, as separate arrays so that the sums vectorise.
struct Phases {
    float markRe[kPeriod], markIm[kPeriod], spaceRe[kPeriod], spaceIm[kPeriod];
};

const Phases& phases() {
    static const Phases p = [] {
        Phases t;
        for (size_t k = 0; k < kPeriod; ++k) {
            const double a = 2 * std::numbers::pi * static_cast<double>(k) / kSampleRate;
            t.markRe[k] = static_cast<float>(std::cos(a * kMark));
            t.markIm[k] = static_cast<float>(-std::sin(a * kMark));
            t.spaceRe[k] = static_cast<float>(std::cos(a * kSpace));
            t.spaceIm[k] = static_cast<float>(-std::sin(a * kSpace));
        }
        return t;
    }();
    return p;
}

// The sums of blocks of Stride samples from sample k on. Stride divides the phase period, so a
// block never wraps around the table.
template <size_t Stride> void sumBlocks(const float* x, size_t k, BlockSums* out, size_t count) {
    static_assert(kPeriod % Stride == 0);
    const Phases& ph = phases();
    size_t phase = k % kPeriod;
    for (size_t b = 0; b < count; ++b, x += Stride) {
        float mr = 0, mi = 0, sr = 0, si = 0, e = 0;
        for (size_t i = 0; i < Stride; ++i) {
            mr += x[i] * ph.markRe[phase + i];
            mi += x[i] * ph.markIm[phase + i];
            sr += x[i] * ph.spaceRe[phase + i];
            si += x[i] * ph.spaceIm[phase + i];
            e += x[i] * x[i];
        }
        out[b] = {{mr, mi}, {sr, si}, e};
        phase += Stride;
        if (phase == kPeriod)
            phase = 0;
    }
}

} // namespace

ToneWindows::ToneWindows(wav::SampleSource& samples, size_t stride, size_t blocks, bool releasing)
    : samples_(samples), stride_(std::max<size_t>(stride, 1)), blocks_(std::max<size_t>(blocks, 1)),
      releasing_(releasing) {}

// Reads the samples for the windows up to index and a cache's length beyond, so that a stream
// is asked seldom.
bool ToneWindows::extend(size_t index) {
    const size_t want = (index + kCacheWindows + blocks_) * stride_;
    const size_t ready = samples_.fill(want);
    ended_ = ready < want;
    const size_t blocksReady = ready / stride_;
    windows_ = blocksReady >= blocks_ ? blocksReady - blocks_ + 1 : 0;
    return true;
}

BitMeasure ToneWindows::at(size_t index) {
    if (index < cacheStart_ || index >= cacheStart_ + cache_.size()) {
        // Start a character's length behind: the receiver looks back over a character it is
        // reading, and must not send the cache to and fro.
        const size_t behind = 8 * blocks_;
        fill(index >= behind ? index - behind : 0);
    }
    return cache_[index - cacheStart_];
}

// Sums each block once, then slides the window over the blocks: each step adds the block
// entering the window and takes away the one leaving it.
void ToneWindows::fill(size_t from) {
    std::vector<BlockSums>& blocks = blockSums_;
    has(from + kCacheWindows - 1);
    const size_t end = std::min(windows_, from + kCacheWindows);
    // The receiver looks back at most a character behind the cache it fills, and a refill
    // starts a character behind that: two characters back are kept.
    if (releasing_)
        samples_.release(from > 16 * blocks_ ? (from - 16 * blocks_) * stride_ : 0);
    const size_t blockCount = end - from + blocks_ - 1;
    blocks.resize(blockCount);
    buffer_.resize(blockCount * stride_);
    samples_.read(from * stride_, buffer_.size(), buffer_.data());
    const float* x = buffer_.data();
    if (stride_ == 8) {
        sumBlocks<8>(x, from * stride_, blocks.data(), blockCount);
    } else if (stride_ == 4) {
        sumBlocks<4>(x, from * stride_, blocks.data(), blockCount);
    } else if (stride_ == 2) {
        sumBlocks<2>(x, from * stride_, blocks.data(), blockCount);
    } else {
        sumBlocks<1>(x, from * stride_, blocks.data(), blockCount);
    }

    cacheStart_ = from;
    cache_.resize(end - from);
    std::complex<double> mark, space;
    double energy = 0;
    for (size_t b = 0; b < blocks_; ++b) {
        mark += std::complex<double>(blocks[b].mark);
        space += std::complex<double>(blocks[b].space);
        energy += blocks[b].energy;
    }
    const double half = static_cast<double>(samples()) / 2;
    const double scale = 1 / (half * half) * static_cast<double>(samples()) / 2;
    for (size_t w = 0; w < cache_.size(); ++w) {
        if (w > 0) {
            const BlockSums& in = blocks[w + blocks_ - 1];
            const BlockSums& out = blocks[w - 1];
            mark += std::complex<double>(in.mark) - std::complex<double>(out.mark);
            space += std::complex<double>(in.space) - std::complex<double>(out.space);
            energy += static_cast<double>(in.energy) - out.energy;
        }
        const double pm = std::norm(mark), ps = std::norm(space);
        const double sum = pm + ps;
        BitMeasure& m = cache_[w];
        // Digital silence measures as neither tone.
        if (sum <= 1e-18 || energy <= 1e-15) {
            m = {};
            continue;
        }
        m.mark = static_cast<float>(pm / (half * half));
        m.space = static_cast<float>(ps / (half * half));
        m.tone = static_cast<float>(sum * scale / energy);
    }
}

} // namespace listen
