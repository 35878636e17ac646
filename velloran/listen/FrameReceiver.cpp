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

Reception receive(wav::SampleSource& samples8k, double rate, size_t from, size_t to,
                  bool releasing) {
    Reception result;
    const double bitSamples = kSampleRate / rate;
    // Windows start every few samples: a twentieth of a bit or less at 45.45 and 50 baud, a
    // fiftieth at 75 and 110. Finer steps at the slow rates cost twice the time and read no
    // better: the alignment search still lands well inside each bit.
    const size_t stride = bitSamples > 150 ? 8 : 2;
    const double bit = bitSamples / static_cast<double>(stride); // in strides
    const auto blocks = static_cast<size_t>(std::lround(bit));
    size_t offsets[kStopBit + 1];
    for (int i = 0; i <= kStopBit; ++i)
        offsets[i] = static_cast<size_t>(std::lround(i * bit));
    ToneWindows tones(samples8k, stride, blocks, releasing);
    const size_t limit = to == static_cast<size_t>(-1) ? to : to / stride;
    const double floor = toneFloor(tones.samples());
    // A frame may start below startLimit: its stop bit's window lies inside the samples read
    // so far and inside the span. The limit moves on as the samples come.
    size_t startLimit = 0;
    auto startsBelow = [&](size_t s) {
        if (s >= startLimit) {
            tones.has(s + offsets[kStopBit]); // reads on as far as s needs, or to the end
            const size_t windows = std::min(limit, tones.windows());
            startLimit = windows > offsets[kStopBit] ? windows - offsets[kStopBit] : 0;
        }
        return startLimit;
    };
    // From silence the first window already reads as space a whole bit early.
    const size_t search = blocks;

    // The two tones may arrive at different levels (a line that tilts, a transmitter a little
    // off frequency): each is weighed by its level, learnt from the start and stop bits of the
    // characters read so far.
    double markLevel = 0, spaceLevel = 0;
    double balance = 1; // space power is multiplied by this before the two are compared
    auto difference = [&](const BitMeasure& m) { return m.mark - balance * m.space; };
    auto share = [&](const BitMeasure& m) {
        const double sum = m.mark + balance * m.space;
        return sum > 0 ? difference(m) / sum : 0.0;
    };

    size_t p = from / stride;
    while (p < startsBelow(p)) {
        const BitMeasure trigger = tones.at(p);
        if (difference(trigger) >= 0 || trigger.tone < floor) {
            ++p;
            continue;
        }
        // The start bit begins somewhere in the next bit's time: take the alignment whose bits
        // read most clearly. The score is in power, not in the share of each tone: in noise the
        // shares of nearby alignments are all close to one, while the power still peaks where
        // the windows fit the bits.
        double bestScore = -1e30;
        size_t best = p;
        // The bit before the start bit is mark (a stop bit or the idle line): with it the edge
        // into the start bit fixes the alignment even when the data bits change little.
        const size_t end = std::min(p + search, startsBelow(p + search) - 1);
        for (size_t s = p; s <= end; ++s) {
            double score = -difference(tones.at(s)) + difference(tones.at(s + offsets[kStopBit]));
            if (s >= offsets[1])
                score += difference(tones.at(s - offsets[1]));
            for (int i = 1; i < kStopBit; ++i)
                score += std::abs(difference(tones.at(s + offsets[i])));
            if (score > bestScore) {
                bestScore = score;
                best = s;
            }
        }
        const BitMeasure startBit = tones.at(best);
        const BitMeasure stopBit = tones.at(best + offsets[kStopBit]);
        double tone = startBit.tone + stopBit.tone;
        double clarity = -share(startBit) + share(stopBit);
        int code = 0;
        for (int i = 1; i < kStopBit; ++i) {
            const BitMeasure b = tones.at(best + offsets[i]);
            tone += b.tone;
            clarity += std::abs(share(b));
            if (difference(b) > 0)
                code |= 1 << (i - 1);
        }
        tone /= kStopBit + 1;
        // The start bit itself must be about as much a tone as the rest: one read from noise
        // just before a signal would borrow the frame's tone from the signal's bits.
        if (difference(startBit) < 0 && difference(stopBit) > 0 && tone >= floor &&
            startBit.tone >= 0.3 * tone) {
            const float quality = static_cast<float>(clarity / (kStopBit + 1));
            result.frames.push_back({code, best * stride, quality});
            // A wrong rate still reads most bits, but those far from the start bit straddle
            // two bits: a steep power of the quality lets the right rate win clearly.
            result.fit += std::pow(quality, 8) * (kStopBit + 1) * bitSamples;
            constexpr double kLearn = 0.05;
            markLevel =
                markLevel > 0 ? markLevel + kLearn * (stopBit.mark - markLevel) : stopBit.mark;
            spaceLevel = spaceLevel > 0 ? spaceLevel + kLearn * (startBit.space - spaceLevel)
                                        : startBit.space;
            if (markLevel > 0 && spaceLevel > 0)
                balance = std::clamp(markLevel / spaceLevel, 0.25, 4.0);
            // The next start bit may follow one stop bit: look again from the stop bit's middle.
            p = best + offsets[kStopBit] + blocks / 2;
        } else {
            p += std::max<size_t>(1, blocks / 8);
        }
    }
    return result;
}

} // namespace listen
