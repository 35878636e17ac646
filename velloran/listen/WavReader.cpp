/*
 * Reads a WAV file's samples and resamples them with resampleTo8k, while sourceRate keeps the
 * file's own rate.
 */
#include "Listen.h"
#include "Resample.h"
#include "WavSamples.h"

namespace listen {

Audio readWav(const std::string& path) {
    wav::SampleStream file(path);
    Audio out;
    out.encoding = wav::encodingName(file.encoding());
    out.sourceRate = file.rate();
    out.channels = file.channels();
    out.samples = resampleTo8k(file.readAll(), out.sourceRate);
    return out;
}

} // namespace listen
