#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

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

} // namespace

std::vector<float> resampleTo8k(std::vector<float> samples, int sourceRate) {
    if (sourceRate == kTargetRate || samples.empty())
        return samples;
    const std::vector<double>& table = kernelTable();
    // The pass band ends a little below the lower Nyquist frequency; the tones lie far below.
    const double cutoff = 0.45 * std::min(sourceRate, kTargetRate);
    const double scale = 2 * cutoff / sourceRate; // zero crossings per source sample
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
        double sum = 0;
        for (int64_t k = first; k <= end; ++k) {
            const double pos = std::abs(static_cast<double>(k) - centre) * scale * kTableSteps;
            const auto i = static_cast<size_t>(pos);
            const double frac = pos - static_cast<double>(i);
            const double h = table[i] + (table[i + 1] - table[i]) * frac;
            sum += samples[static_cast<size_t>(k)] * h;
        }
        out[n] = static_cast<float>(sum * scale);
    }
    return out;
}

} // namespace listen
