// The TTY decoder: a WAV file in, the text a US TTY would print out.
//
// The receiver listens for 1400 Hz (mark) and 1800 Hz (space) at 8000 samples a second, finds
// each character's start bit, reads its five data bits at their centres and checks its stop
// bit (one, one and a half or two stop bits are all accepted). The printed text follows the
// letters and figures shifts, starting in letters:
//   - LTRS and FIGS print nothing; neither does the blank (00000) nor the bell (figures S);
//   - a carriage return and a line feed each end a line with "\n", and a carriage return
//     followed by a line feed (shifts and blanks between them aside) ends only one;
//   - with unshiftOnSpace, a space also returns to letters.
#pragma once

#include "Rates.h"

#include <cstddef>
#include <string>
#include <vector>

namespace listen {

struct Audio {
    std::vector<float> samples; // mono, 8000 Hz, full scale 1.0
    std::string encoding;       // "pcm8", "pcm16", "pcm24", "pcm32", "float", "double", "ulaw",
                                // "alaw": as the file holds it
    int sourceRate = 0;         // the file's sample rate
    int channels = 0;           // the file's channels, mixed down to one
};

// Reads a RIFF/WAVE file: integer PCM of 8 to 32 bits, float of 32 or 64 bits, µ-law, A-law,
// also as WAVE_FORMAT_EXTENSIBLE; any sample rate (resampled to 8000 Hz behind a low-pass
// filter), 1 to 64 channels (averaged). A data chunk cut short is read as far as it goes; a
// pipe is read as it comes. Throws platform::RuntimeError naming the file ("not a WAV file:
// PATH").
Audio readWav(const std::string& path);

// The rates the decoder tries, slowest first: every rate of the one table.
inline constexpr const auto& kRates = tty::kRates;

struct DecodeOptions {
    double rate = 0; // bits per second; 0: the one of kRates that fits the signal best
    bool unshiftOnSpace = false;
};

struct Decoded {
    std::string text;
    double rate = 0;       // the rate decoded at
    size_t characters = 0; // TTY characters received, shifts and blanks included
};

Decoded decode(const std::vector<float>& samples8k, const DecodeOptions& options = {});
// Reads the file as readWav does, and decodes it, reading it (a pipe too) in one pass.
// Throws platform::RuntimeError.
Decoded decodeFile(const std::string& path, const DecodeOptions& options = {});

// The file's format as decodeFile found it.
struct FileFormat {
    std::string encoding; // as Audio::encoding
    int sourceRate = 0;
    int channels = 0;
};
Decoded decodeFile(const std::string& path, const DecodeOptions& options, FileFormat& format);

} // namespace listen
