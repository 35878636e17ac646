// The installed alphabet's rate and encoding, found by decoding the segment set itself: the
// shift and the letters, joined, must read back as the alphabet.
#pragma once

#include <optional>
#include <string>

namespace alphabet {

struct AlphabetStatus {
    std::optional<double> rate; // nothing: the set does not read back as the letters
    std::string encoding;       // "16-bit PCM", "µ-law", ...; "mixed" when the files differ
    std::string folder;
};

// Reads LTRS.wav and a.wav to z.wav of the folder, after the lead-in every prompt starts with,
// and decodes them at whatever rate they are. Throws a RuntimeError whose description names
// the file when one is missing or cannot be read.
AlphabetStatus ReadAlphabetStatus(const std::string& folder);

// "45.45 baud", or "unknown rate".
std::string RateCaption(const AlphabetStatus& status);
// "Alphabet: 45.45 baud, 16-bit PCM (FOLDER)"
std::string StatusLine(const AlphabetStatus& status);

} // namespace alphabet
