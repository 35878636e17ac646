#include "BaudotPrinter.h"
#include "FrameReceiver.h"
#include "Listen.h"

#include <algorithm>

namespace listen {
namespace {

constexpr size_t kSampleRate = 8000;
// The rate is chosen on the start of the signal: this many characters at the winning rate
// decide it, or the whole file when it holds fewer.
constexpr size_t kCharactersToDecide = 20;
constexpr size_t kFirstSpan = 6 * kSampleRate;

struct Choice {
    double rate = kRates[0];
    Reception reception;
    bool whole = false; // the reception covers every sample
};

// Tries each rate on a growing span from the start until one reads enough characters.
Choice chooseRate(const std::vector<float>& samples) {
    for (size_t span = kFirstSpan;; span *= 2) {
        const size_t to = std::min(span, samples.size());
        Choice best;
        bool first = true;
        for (double rate : kRates) {
            Reception r = receive(samples, rate, 0, to);
            if (first || r.fit > best.reception.fit) {
                best.rate = rate;
                best.reception = std::move(r);
                first = false;
            }
        }
        best.whole = to == samples.size();
        if (best.whole || best.reception.frames.size() >= kCharactersToDecide)
            return best;
    }
}

} // namespace

Decoded decode(const std::vector<float>& samples8k, const DecodeOptions& options) {
    Reception reception;
    double rate = options.rate;
    if (rate > 0) {
        reception = receive(samples8k, rate);
    } else {
        Choice choice = chooseRate(samples8k);
        rate = choice.rate;
        reception = choice.whole ? std::move(choice.reception) : receive(samples8k, rate);
    }
    BaudotPrinter printer(options.unshiftOnSpace);
    for (const Frame& f : reception.frames)
        printer.feed(f.code);
    Decoded out;
    out.text = printer.text();
    out.rate = rate;
    out.characters = reception.frames.size();
    return out;
}

Decoded decodeFile(const std::string& path, const DecodeOptions& options) {
    return decode(readWav(path).samples, options);
}

} // namespace listen
