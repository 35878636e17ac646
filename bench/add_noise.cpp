// Adds white Gaussian noise to a TTY WAV file at a given tone-to-noise ratio in the TTY band.
//   add_noise IN OUT SNR_DB SEED
// The ratio is the tones' power (the mean square of the samples where tones play) over the
// noise power that falls in 1200-2000 Hz. White noise spreads its variance evenly up to half
// the sample rate, so the band holds 800 / (rate / 2) of it. The output is 32-bit float at the
// input's rate, so that loud noise never clips; the same seed gives the same noise.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kBandwidth = 800; // 1200 to 2000 Hz
constexpr size_t kBlock = 80;      // 10 ms at 8 kHz: tone or not is decided per block

// The mean square of the blocks within 20 dB of the loudest: the tones, not the silences.
double tonePower(const std::vector<double>& x) {
    std::vector<double> blocks;
    for (size_t at = 0; at + kBlock <= x.size(); at += kBlock) {
        double sum = 0;
        for (size_t i = at; i < at + kBlock; ++i)
            sum += x[i] * x[i];
        blocks.push_back(sum / kBlock);
    }
    double loudest = 0;
    for (double b : blocks)
        loudest = std::max(loudest, b);
    double sum = 0;
    size_t count = 0;
    for (double b : blocks) {
        if (b >= loudest / 100) {
            sum += b;
            ++count;
        }
    }
    return count ? sum / static_cast<double>(count) : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: add_noise IN OUT SNR_DB SEED\n");
        return 2;
    }
    const std::string in = argv[1], out = argv[2];
    const double snrDb = std::stod(argv[3]);
    const unsigned long seed = std::stoul(argv[4]);

    SF_INFO info{};
    SNDFILE* src = sf_open(in.c_str(), SFM_READ, &info);
    if (!src) {
        std::fprintf(stderr, "add_noise: cannot read %s: %s\n", in.c_str(), sf_strerror(nullptr));
        return 1;
    }
    std::vector<double> frames(static_cast<size_t>(info.frames) *
                               static_cast<size_t>(info.channels));
    sf_readf_double(src, frames.data(), info.frames);
    sf_close(src);
    std::vector<double> x(static_cast<size_t>(info.frames));
    for (size_t i = 0; i < x.size(); ++i) {
        double sum = 0;
        for (int c = 0; c < info.channels; ++c)
            sum += frames[i * static_cast<size_t>(info.channels) + static_cast<size_t>(c)];
        x[i] = sum / info.channels;
    }

    const double inBand = kBandwidth / (info.samplerate / 2.0);
    const double variance = tonePower(x) / std::pow(10, snrDb / 10) / inBand;
    std::mt19937_64 random(seed);
    std::normal_distribution<double> noise(0, std::sqrt(variance));
    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = static_cast<float>(x[i] + noise(random));

    SF_INFO outInfo{};
    outInfo.samplerate = info.samplerate;
    outInfo.channels = 1;
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* dst = sf_open(out.c_str(), SFM_WRITE, &outInfo);
    if (!dst) {
        std::fprintf(stderr, "add_noise: cannot write %s: %s\n", out.c_str(), sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t written = sf_writef_float(dst, y.data(), static_cast<sf_count_t>(y.size()));
    sf_close(dst);
    if (written != static_cast<sf_count_t>(y.size())) {
        std::fprintf(stderr, "add_noise: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
