#include "BaudotPrinter.h"
#include "FrameReceiver.h"
#include "Listen.h"

namespace listen {

Decoded decode(const std::vector<float>& samples8k, const DecodeOptions& options) {
    Reception best;
    double bestRate = options.rate;
    if (options.rate > 0) {
        best = receive(samples8k, options.rate);
    } else {
        bestRate = kRates[0];
        bool first = true;
        for (double rate : kRates) {
            Reception r = receive(samples8k, rate);
            if (first || r.fit > best.fit) {
                best = std::move(r);
                bestRate = rate;
                first = false;
            }
        }
    }
    BaudotPrinter printer(options.unshiftOnSpace);
    for (const Frame& f : best.frames)
        printer.feed(f.code);
    Decoded out;
    out.text = printer.text();
    out.rate = bestRate;
    out.characters = best.frames.size();
    return out;
}

Decoded decodeFile(const std::string& path, const DecodeOptions& options) {
    return decode(readWav(path).samples, options);
}

} // namespace listen
