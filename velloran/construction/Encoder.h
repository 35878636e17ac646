// The character encoder: a text becomes the ordered list of segment files whose joined audio
// plays it as Baudot tones, with the shift characters inserted where the shift changes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace construction {

// The Baudot shift in force while a text is encoded.
enum ShiftStates : short { ShiftLetters = 0, ShiftFigures = 1, ShiftUndetermined = 2 };

// Zero to two segment names for one character: its shift, then its character segment.
using CharacterGroup = std::vector<std::string>;

struct SegmentSequence {
    std::string leading;                // always the lead-in silence
    std::vector<CharacterGroup> groups; // one per character of the text, markers removed
    std::vector<std::string> closing;   // closing letters shift when due, then the silences
    std::string encodedText;            // the text without its silence markers
    std::string sentText;               // the characters a TTY prints from it, in order
    std::vector<std::string> unsent;    // the characters dropped as unsendable, in order

    // All names in order, as segjoin gets them.
    std::vector<std::string> names() const;
};

// Upper case, and each CR LF pair becomes one space.
std::string PrepareInputText(const std::string& text);

// Encodes a prepared (and possibly translated) text. Updates the shift state and writes one
// diagnostic line for each character that cannot be sent.
SegmentSequence EncodeTextToSegments(const std::string& text, short& ShiftState,
                                     const std::function<void(const std::string&)>& diag);

} // namespace construction
