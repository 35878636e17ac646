#include "FrameReceiver.h"

#include "ToneWindows.h"

#include <algorithm>
#include <cmath>

namespace listen {
namespace {

constexpr double kSampleRate = 8000;
constexpr int kStopBit = 6; // the start bit is 0, the data bits 1 to 5

// The least share of a window's energy in the tones for it to count as a signal at all; noise
// alone gives about 4 / window.
double toneFloor(size_t window) {
    return std::max(0.06, 10.0 / static_cast<double>(window));
}

} // namespace

Reception receive(const std::vector<float>& samples8k, double rate, size_t from, size_t to) {
    Reception result;
    const double bit = kSampleRate / rate;
    const auto window = static_cast<size_t>(std::lround(bit));
    size_t offsets[kStopBit + 1];
    for (int i = 0; i <= kStopBit; ++i)
        offsets[i] = static_cast<size_t>(std::lround(i * bit));
    ToneWindows tones(samples8k, window);
    const size_t limit = std::min(to, tones.windows());
    const double floor = toneFloor(window);
    // A frame needs its stop bit's window inside the samples.
    if (limit <= offsets[kStopBit])
        return result;
    const size_t lastStart = limit - offsets[kStopBit] - 1;
    const size_t search = window * 3 / 4;

    size_t p = from;
    while (p <= lastStart) {
        const BitMeasure trigger = tones.at(p);
        if (trigger.mark >= 0 || trigger.tone < floor) {
            ++p;
            continue;
        }
        // The start bit begins somewhere in the next part of a bit: take the alignment whose
        // bits read most clearly.
        double bestScore = -1e9;
        size_t best = p;
        const size_t end = std::min(lastStart, p + search);
        for (size_t s = p; s <= end; ++s) {
            double score = -tones.at(s).mark + tones.at(s + offsets[kStopBit]).mark;
            for (int i = 1; i < kStopBit; ++i)
                score += std::abs(tones.at(s + offsets[i]).mark);
            if (score > bestScore) {
                bestScore = score;
                best = s;
            }
        }
        const BitMeasure startBit = tones.at(best);
        const BitMeasure stopBit = tones.at(best + offsets[kStopBit]);
        double tone = startBit.tone + stopBit.tone;
        int code = 0;
        for (int i = 1; i < kStopBit; ++i) {
            const BitMeasure b = tones.at(best + offsets[i]);
            tone += b.tone;
            if (b.mark > 0)
                code |= 1 << (i - 1);
        }
        tone /= kStopBit + 1;
        if (startBit.mark < 0 && stopBit.mark > 0 && tone >= floor) {
            const float quality = static_cast<float>(bestScore / (kStopBit + 1));
            result.frames.push_back({code, best, quality});
            // A wrong rate still reads most bits, but those far from the start bit straddle
            // two bits: a steep power of the quality lets the right rate win clearly.
            result.fit += std::pow(quality, 8) * (kStopBit + 1) * bit;
            // The next start bit may follow one stop bit: look again from the stop bit's middle.
            p = best + offsets[kStopBit] + window / 2;
        } else {
            p += std::max<size_t>(1, window / 8);
        }
    }
    return result;
}

} // namespace listen
