#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace listen {
namespace {

constexpr int kTargetRate = 8000;
// Zero crossings of the sinc on each side, and table points between two of them.
constexpr int kZeroCrossings = 10;
constexpr int kTableSteps = 512;
constexpr double kKaiserBeta = 7.0;

double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < 1e-12 * sum)
            break;
    }
    return sum;
}

// The Kaiser-windowed sinc from 0 to kZeroCrossings, in steps of 1/kTableSteps.
const std::vector<double>& kernelTable() {
    static const std::vector<double> table = [] {
        std::vector<double> t(kZeroCrossings * kTableSteps + 2);
        const double norm = besselI0(kKaiserBeta);
        for (size_t i = 0; i < t.size(); ++i) {
            const double x = static_cast<double>(i) / kTableSteps;
            if (x >= kZeroCrossings) {
                t[i] = 0;
                continue;
            }
            const double r = x / kZeroCrossings;
            const double window = besselI0(kKaiserBeta * std::sqrt(1 - r * r)) / norm;
            const double sinc =
                x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            t[i] = sinc * window;
        }
        return t;
    }();
    return table;
}

// One output sample: the kernel centred on `centre` over the input samples [first, end];
// x holds the input from sample `base` on.
float outputAt(const float* x, int64_t base, int64_t first, int64_t end, double centre,
               double scale) {
    const std::vector<double>& table = kernelTable();
    double sum = 0;
    for (int64_t k = first; k <= end; ++k) {
        const double pos = std::abs(static_cast<double>(k) - centre) * scale * kTableSteps;
        const auto i = static_cast<size_t>(pos);
        const double frac = pos - static_cast<double>(i);
        const double h = table[i] + (table[i + 1] - table[i]) * frac;
        sum += x[k - base] * h;
    }
    return static_cast<float>(sum * scale);
}

// The pass band ends a little below the lower Nyquist frequency; the tones lie far below.
double scaleFor(int sourceRate) {
    const double cutoff = 0.45 * std::min(sourceRate, kTargetRate);
    return 2 * cutoff / sourceRate; // zero crossings per source sample
}

} // namespace

std::vector<float> resampleTo8k(std::vector<float> samples, int sourceRate) {
    if (sourceRate == kTargetRate || samples.empty())
        return samples;
    const double scale = scaleFor(sourceRate);
    const double halfWidth = kZeroCrossings / scale;
    const double step = static_cast<double>(sourceRate) / kTargetRate;
    const auto outCount = static_cast<size_t>(static_cast<double>(samples.size()) / step);
    const auto last = static_cast<int64_t>(samples.size()) - 1;

    std::vector<float> out(outCount);
    for (size_t n = 0; n < outCount; ++n) {
        const double centre = static_cast<double>(n) * step;
        const int64_t first =
            std::max<int64_t>(0, static_cast<int64_t>(std::ceil(centre - halfWidth)));
        const int64_t end =
            std::min<int64_t>(last, static_cast<int64_t>(std::floor(centre + halfWidth)));
        out[n] = outputAt(samples.data(), 0, first, end, centre, scale);
    }
    return out;
}

Resampled8k::Resampled8k(wav::SampleSource& input, int sourceRate)
    : input_(input), scale_(scaleFor(sourceRate)), halfWidth_(kZeroCrossings / scale_),
      step_(static_cast<double>(sourceRate) / kTargetRate) {}

size_t Resampled8k::fill(size_t end) {
    if (end <= produced_)
        return end;
    if (!ended_) {
        // The last sample asked for needs the input up to its kernel's end.
        const double centre = static_cast<double>(end - 1) * step_;
        const auto needed = static_cast<size_t>(std::floor(centre + halfWidth_)) + 1;
        const size_t ready = input_.fill(needed);
        if (ready < needed) {
            ended_ = true;
            last_ = static_cast<int64_t>(ready) - 1;
            total_ = static_cast<size_t>(static_cast<double>(ready) / step_);
        }
    }
    const size_t to = ended_ ? std::min(end, total_) : end;
    if (to > produced_)
        compute(to);
    return std::max(to, produced_);
}

// Computes the samples from produced_ up to `to`, whose inputs are all ready.
void Resampled8k::compute(size_t to) {
    auto firstOf = [&](size_t n) {
        return std::max<int64_t>(
            0, static_cast<int64_t>(std::ceil(static_cast<double>(n) * step_ - halfWidth_)));
    };
    auto endOf = [&](size_t n) {
        const auto end =
            static_cast<int64_t>(std::floor(static_cast<double>(n) * step_ + halfWidth_));
        return ended_ ? std::min(last_, end) : end;
    };
    const int64_t base = firstOf(produced_);
    const int64_t end = endOf(to - 1);
    in_.resize(end >= base ? static_cast<size_t>(end - base + 1) : 0);
    if (!in_.empty())
        input_.read(static_cast<size_t>(base), in_.size(), in_.data());
    out_.reserve(out_.size() + (to - produced_));
    for (size_t n = produced_; n < to; ++n)
        out_.push_back(outputAt(in_.data(), base, firstOf(n), endOf(n),
                                static_cast<double>(n) * step_, scale_));
    produced_ = to;
    // No sample still to come reads before the next one's kernel.
    input_.release(static_cast<size_t>(firstOf(produced_)));
}

void Resampled8k::read(size_t from, size_t count, float* out) {
    if (from < outStart_)
        throw std::logic_error("listen: resampled samples read after they were released");
    if (count)
        std::memcpy(out, out_.data() + (from - outStart_), count * sizeof(float));
}

void Resampled8k::release(size_t before) {
    // Let go in large pieces: each erase moves what is kept.
    constexpr size_t kLetGo = 1 << 18;
    if (before < outStart_ + kLetGo)
        return;
    const size_t drop = std::min(before, produced_) - outStart_;
    out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(drop));
    outStart_ += drop;
}

} // namespace listen
