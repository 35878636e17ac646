#include "BaudotPrinter.h"
#include "FrameReceiver.h"
#include "Listen.h"
#include "Resample.h"
#include "WavSamples.h"

#include <algorithm>
#include <utility>

namespace listen {
namespace {

constexpr size_t kSampleRate = 8000;
// The rate is chosen on the start of the signal: this many characters at the winning rate
// decide it, or the whole file when it holds fewer.
constexpr size_t kCharactersToDecide = 20;
constexpr size_t kFirstSpan = 6 * kSampleRate;
// The search reads at most this far before it decides: the samples it reads are kept, so
// that a stream is still read once.
constexpr size_t kLongestSpan = 16 * kFirstSpan;

struct Choice {
    double rate = kRates[0];
    Reception reception;
    bool whole = false; // the reception covers every sample
};

// Tries each rate on a growing span from the start until one reads enough characters, or the
// longest span has been tried.
Choice chooseRate(wav::SampleSource& samples) {
    for (size_t span = kFirstSpan;; span *= 2) {
        const size_t ready = samples.fill(span + 1);
        const size_t to = std::min(span, ready);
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
        best.whole = ready <= span;
        if (best.whole || best.reception.frames.size() >= kCharactersToDecide ||
            span >= kLongestSpan)
            return best;
    }
}

// The last reception reads the samples in one pass, releasing them behind it.
Decoded decodeSource(wav::SampleSource& samples8k, const DecodeOptions& options) {
    constexpr size_t kAll = static_cast<size_t>(-1);
    Reception reception;
    double rate = options.rate;
    if (rate > 0) {
        reception = receive(samples8k, rate, 0, kAll, true);
    } else {
        Choice choice = chooseRate(samples8k);
        rate = choice.rate;
        reception =
            choice.whole ? std::move(choice.reception) : receive(samples8k, rate, 0, kAll, true);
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
    wav::VectorSource source(samples8k);
    return decodeSource(source, options);
}

Decoded decodeFile(const std::string& path, const DecodeOptions& options) {
    FileFormat format;
    return decodeFile(path, options, format);
}

Decoded decodeFile(const std::string& path, const DecodeOptions& options, FileFormat& format) {
    wav::SampleStream file(path);
    format.encoding = wav::encodingName(file.encoding());
    format.sourceRate = file.rate();
    format.channels = file.channels();
    // The file is read piece by piece as the receiver goes, resampled on the way at another
    // rate than 8000 Hz: a long prompt is never held whole, and a pipe is read once.
    if (file.rate() == 8000)
        return decodeSource(file, options);
    Resampled8k resampled(file, file.rate());
    return decodeSource(resampled, options);
}

} // namespace listen
