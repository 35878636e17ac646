// Writes the tic files, the blank character and the two silences into a folder.
//   generate_data FOLDER
// All files are 8000 Hz, 16-bit mono PCM WAV. The blank and the silences are written twice:
// NAME.wav, which an alphabet build in another encoding replaces, and NAME-pcm16.wav, the
// untouched original every alphabet build starts from.
#include <cmath>
#include <cstdio>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {

const int kSampleRate = 8000;
const double kMarkHz = 1400.0;
const double kSpaceHz = 1800.0;
// -17 dBFS peak: the -14 dBm0 that TTYs send, well clear of clipping.
const double kAmplitude = 32767.0 * std::pow(10.0, -17.0 / 20.0);

struct Rate {
    const char* name; // as it appears in the file names
    double baud;
};
const Rate kRates[] = {{"45", 45.45}, {"50", 50.0}, {"75", 75.0}, {"110", 110.0}};

using Samples = std::vector<short>;

// One bit time, rounded to the nearest whole sample.
int bitSamples(double baud) {
    return static_cast<int>(std::lround(kSampleRate / baud));
}

Samples tone(double hz, int count) {
    Samples s(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        s[static_cast<size_t>(i)] = static_cast<short>(
            std::lround(kAmplitude * std::sin(2.0 * M_PI * hz * i / kSampleRate)));
    return s;
}

void append(Samples& to, const Samples& from) {
    to.insert(to.end(), from.begin(), from.end());
}

bool write(const std::string& path, const Samples& s) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "generate_data: cannot create %s: %s\n", path.c_str(),
                     sf_strerror(nullptr));
        return false;
    }
    bool ok = sf_write_short(f, s.data(), static_cast<sf_count_t>(s.size())) ==
              static_cast<sf_count_t>(s.size());
    ok = sf_close(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "generate_data: cannot write %s\n", path.c_str());
    return ok;
}

// The file and its untouched original.
bool writeWithOriginal(const std::string& dir, const std::string& stem, const Samples& s) {
    const bool ok = write(dir + stem + ".wav", s);
    return write(dir + stem + "-pcm16.wav", s) && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate_data FOLDER\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = true;

    for (const Rate& r : kRates) {
        int n = bitSamples(r.baud);
        ok = write(dir + "marktic" + r.name + "baud.wav", tone(kMarkHz, n)) && ok;
        ok = write(dir + "spacetic" + r.name + "baud.wav", tone(kSpaceHz, n)) && ok;
    }

    // The Baudot blank, 00000, framed like every character: a start element, five space
    // elements, two stop elements, each joined at phase 0 like joined tic files.
    const int bit45 = bitSamples(45.45);
    Samples blank;
    for (int i = 0; i < 6; ++i)
        append(blank, tone(kSpaceHz, bit45));
    for (int i = 0; i < 2; ++i)
        append(blank, tone(kMarkHz, bit45));
    ok = writeWithOriginal(dir, "BlankChar", blank) && ok;

    // Lead-in: a short silence, then steady mark so a receiver locks on before the first
    // start bit (a start bit straight out of silence is misframed by common decoders).
    Samples lead(kSampleRate / 10, 0);
    append(lead, tone(kMarkHz, kSampleRate * 3 / 10));
    ok = writeWithOriginal(dir, "smallsilence", lead) && ok;

    ok = writeWithOriginal(dir, "silence", Samples(kSampleRate, 0)) && ok;
    return ok ? 0 : 1;
}
