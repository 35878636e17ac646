#include "BaudotPrinter.h"
#include "FrameReceiver.h"
#include "Listen.h"
#include "Resample.h"
#include "WavFile.h"

#include <algorithm>
#include <utility>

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
Choice chooseRate(const SampleSource& samples) {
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

Decoded decodeSource(const SampleSource& samples8k, const DecodeOptions& options) {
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

} // namespace

Decoded decode(const std::vector<float>& samples8k, const DecodeOptions& options) {
    return decodeSource(VectorSource(samples8k), options);
}

Decoded decodeFile(const std::string& path, const DecodeOptions& options) {
    FileFormat format;
    return decodeFile(path, options, format);
}

Decoded decodeFile(const std::string& path, const DecodeOptions& options, FileFormat& format) {
    const WavFile file(path);
    format.encoding = file.encoding();
    format.sourceRate = file.sourceRate();
    format.channels = file.channels();
    // A file at 8000 Hz is read piece by piece as the receiver goes: a long prompt is never
    // held whole. Another is resampled whole first.
    if (file.sourceRate() == 8000)
        return decodeSource(file, options);
    std::vector<float> mono(file.size());
    file.read(0, mono.size(), mono.data());
    return decode(resampleTo8k(std::move(mono), file.sourceRate()), options);
}

} // namespace listen
