// Finds TTY characters at one rate: start bit, five data bits, stop bit.
#pragma once

#include "WavSamples.h"

#include <cstddef>
#include <vector>

namespace listen {

struct Frame {
    int code = 0;      // the five data bits, the first lowest
    size_t start = 0;  // the start bit's first sample
    float quality = 0; // 0 to 1: how clearly each bit read
};

struct Reception {
    std::vector<Frame> frames;
    double fit = 0; // how well this rate explains the signal: higher is better
};

// Receives the characters of 8000 Hz samples at a rate in bits per second, from sample from up
// to sample to (the whole of it by default). With `releasing`, the samples are read in one
// pass: those the receiver has passed are released.
Reception receive(wav::SampleSource& samples8k, double rate, size_t from = 0,
                  size_t to = static_cast<size_t>(-1), bool releasing = false);

} // namespace listen
