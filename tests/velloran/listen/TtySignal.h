// TTY audio made in the tests, independently of the segment set: ITA2 codes written out by hand
// here, phase-continuous FSK at any rate, amplitude and stop length.
#pragma once

#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace ttysignal {

// Bits 1 to 5 as printed in the ITA2 table (1 = mark), and the shift each needs.
struct Letter {
    const char* bits;
    bool figures;
};

inline const std::map<char, Letter>& ita2() {
    static const std::map<char, Letter> table = {
        {'A', {"11000", false}}, {'B', {"10011", false}}, {'C', {"01110", false}},
        {'D', {"10010", false}}, {'E', {"10000", false}}, {'F', {"10110", false}},
        {'G', {"01011", false}}, {'H', {"00101", false}}, {'I', {"01100", false}},
        {'J', {"11010", false}}, {'K', {"11110", false}}, {'L', {"01001", false}},
        {'M', {"00111", false}}, {'N', {"00110", false}}, {'O', {"00011", false}},
        {'P', {"01101", false}}, {'Q', {"11101", false}}, {'R', {"01010", false}},
        {'S', {"10100", false}}, {'T', {"00001", false}}, {'U', {"11100", false}},
        {'V', {"01111", false}}, {'W', {"11001", false}}, {'X', {"10111", false}},
        {'Y', {"10101", false}}, {'Z', {"10001", false}}, {'-', {"11000", true}},
        {'?', {"10011", true}},  {':', {"01110", true}},  {'$', {"10010", true}},
        {'3', {"10000", true}},  {'!', {"10110", true}},  {'&', {"01011", true}},
        {'#', {"00101", true}},  {'8', {"01100", true}},  {'\'', {"11010", true}},
        {'(', {"11110", true}},  {')', {"01001", true}},  {'.', {"00111", true}},
        {',', {"00110", true}},  {'9', {"00011", true}},  {'0', {"01101", true}},
        {'1', {"11101", true}},  {'4', {"01010", true}},  {'5', {"00001", true}},
        {'7', {"11100", true}},  {';', {"01111", true}},  {'2', {"11001", true}},
        {'/', {"10111", true}},  {'6', {"10101", true}},  {'"', {"10001", true}},
    };
    return table;
}

inline const char* kLtrs = "11111";
inline const char* kFigs = "11011";
inline const char* kSpace = "00100";
inline const char* kCr = "00010";
inline const char* kLf = "01000";
inline const char* kBlank = "00000";
inline const char* kBell = "10100"; // S in figures

// The codes that send a text from letters: a shift before each change of shift, a space
// without one.
inline std::vector<std::string> codesFor(const std::string& text) {
    std::vector<std::string> codes{kLtrs};
    bool figures = false;
    for (char c : text) {
        if (c == ' ') {
            codes.push_back(kSpace);
            continue;
        }
        const auto it = ita2().find(c);
        if (it == ita2().end())
            throw std::invalid_argument(std::string("no ITA2 code for ") + c);
        if (it->second.figures != figures) {
            codes.push_back(it->second.figures ? kFigs : kLtrs);
            figures = it->second.figures;
        }
        codes.push_back(it->second.bits);
    }
    return codes;
}

struct Shape {
    double rate = 45.45;
    double stopBits = 2;
    double amplitude = 0.14;  // about -17 dBFS, as the tic files
    double leadSilence = 0.1; // seconds of silence, then of steady mark, before the first code
    double leadMark = 0.3;
    double trailSilence = 0.2;
    int sampleRate = 8000;
};

// Samples (8000 a second unless the shape says otherwise) of the codes, each framed by a start bit
// and the stop length.
inline std::vector<float> synthesize(const std::vector<std::string>& codes, const Shape& s = {}) {
    std::vector<float> out;
    double phase = 0, clock = 0; // seconds written so far, kept exact across elements
    auto element = [&](bool mark, double seconds, bool silent = false) {
        clock += seconds;
        const auto end = static_cast<size_t>(std::lround(clock * s.sampleRate));
        const double f = mark ? 1400 : 1800;
        while (out.size() < end) {
            out.push_back(silent ? 0.0f : static_cast<float>(s.amplitude * std::sin(phase)));
            phase =
                std::fmod(phase + 2 * std::numbers::pi * f / s.sampleRate, 2 * std::numbers::pi);
        }
    };
    const double bit = 1 / s.rate;
    element(true, s.leadSilence, true);
    element(true, s.leadMark);
    for (const std::string& code : codes) {
        element(false, bit);
        for (char b : code)
            element(b == '1', bit);
        element(true, bit * s.stopBits);
    }
    element(true, s.trailSilence, true);
    return out;
}

// Adds white Gaussian noise at a tone-to-noise ratio in the 1200-2000 Hz band.
inline void addNoise(std::vector<float>& samples, double amplitude, double snrDb, unsigned seed) {
    const double tonePower = amplitude * amplitude / 2;
    const double variance = tonePower / std::pow(10, snrDb / 10) / (800.0 / 4000.0);
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, std::sqrt(variance));
    for (float& x : samples)
        x = static_cast<float>(x + noise(random));
}

} // namespace ttysignal
