/*
 * Turns a text into the ordered names of WAV segments that sound it as Baudot tones.
 * EncodeTextToSegments lifts the silence markers out, then walks the rest character by character,
 * giving each a group with a shift segment when one is due and then its own segment. The shift
 * state belongs to the caller, so it carries over from one call to the next. Characters without a
 * segment are reported through diag and dropped, and encoding goes on. SegmentSequence::names
 * flattens lead-in, groups and closing into playing order.
 */
#include "Encoder.h"

#include "Text.h"

#include <map>

namespace construction {
namespace {

const char kSilenceMarker[] = "<silence>";
const char kLetterClass[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";

// Segment files of the characters other than letters and digits.
const std::map<std::string, std::string>& segmentTable() {
    static const std::map<std::string, std::string> table = {
        {",", "comma.wav"},       {"?", "question.wav"},  {":", "colon.wav"},
        {".", "period.wav"},      {" ", "space.wav"},     {"'", "singlequote.wav"},
        {"\"", "quote.wav"},      {"#", "pound.wav"},     {"$", "dollar.wav"},
        {"-", "dash.wav"},        {"(", "leftparen.wav"}, {")", "rightparen.wav"},
        {"!", "exclamation.wav"}, {"&", "and.wav"},       {";", "semicolon.wav"},
        {"/", "slash.wav"},       {"~", "BlankChar.wav"},
    };
    return table;
}

// Characters a Baudot TTY cannot send, with the line that says so.
const std::map<std::string, std::string>& unsupportedTable() {
    static const std::map<std::string, std::string> table = {
        {"*", "    '*' character not supported by Boudot protocol!  Skipped."},
        {"@", "    '@' character not supported by Boudot protocol!  Skipped."},
        {"+", "    '+' character not supported by Boudot protocol!  Skipped."},
        {"=", "    '=' character not supported by Boudot protocol!  Skipped."},
        {"%", "    '%' character not supported by Boudot protocol!  Skipped."},
    };
    return table;
}

// Space counts as a letter here, so "5 5" goes out as FIGS, 5, LTRS, space, FIGS, 5. A character
// of several bytes is never in the class and so takes the figures shift.
bool inLetterClass(const std::string& c) {
    if (c.size() != 1)
        return false;
    char u = c[0] >= 'a' && c[0] <= 'z' ? static_cast<char>(c[0] - 32) : c[0];
    for (const char* p = kLetterClass; *p; ++p)
        if (*p == u)
            return true;
    return false;
}

size_t countMarkers(const std::string& text) {
    size_t count = 0;
    for (size_t at = platform::findNoCase(text, kSilenceMarker); at != std::string::npos;
         at = platform::findNoCase(text, kSilenceMarker, at + 1))
        ++count; // the search goes on right after the match's first character
    return count;
}

} // namespace

std::vector<std::string> SegmentSequence::names() const {
    std::vector<std::string> all{leading};
    for (const CharacterGroup& g : groups)
        all.insert(all.end(), g.begin(), g.end());
    all.insert(all.end(), closing.begin(), closing.end());
    return all;
}

// Only the CR LF pair is replaced: a lone CR or LF stays in the text, and the encoder reports it
// as unknown.
std::string PrepareInputText(const std::string& text) {
    return platform::replaceAll(platform::toUpper(text), "\r\n", " ");
}

SegmentSequence EncodeTextToSegments(const std::string& input, short& ShiftState,
                                     const std::function<void(const std::string&)>& diag) {
    SegmentSequence seq;
    // Counted before the markers are removed, since the count is all that remains of them:
    // "HI<silence>YOU" encodes as "HIYOU" with one silence.wav at the very end.
    const size_t silences = countMarkers(input);
    const std::string text = platform::replaceAllNoCase(input, kSilenceMarker, "");
    seq.encodedText = text;
    seq.leading = "smallsilence.wav";

    const std::vector<std::string> chars = platform::characters(text);
    seq.groups.reserve(chars.size());
    for (const std::string& c : chars) {
        CharacterGroup group;
        if (inLetterClass(c)) {
            // ShiftUndetermined equals neither shift, so from that state a letter sends LTRS.wav
            // here and a digit sends FIGS.WAV below.
            if (ShiftState != ShiftLetters) {
                group.push_back("LTRS.wav");
                ShiftState = ShiftLetters;
            }
        } else if (c == "~") {
            ShiftState = ShiftUndetermined; // the blank makes the next shift go out again
        } else if (ShiftState != ShiftFigures) {
            group.push_back("FIGS.WAV");
            ShiftState = ShiftFigures;
        }

        // Only the ASCII letters and digits have segments: a character that merely lower-cases
        // to one (the dotted capital I, the Kelvin sign) is unknown.
        const char a = c.size() == 1 ? c[0] : '\0';
        if ((a >= 'A' && a <= 'Z') || (a >= 'a' && a <= 'z') || (a >= '0' && a <= '9')) {
            group.push_back(std::string(1, a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) +
                            ".wav");
            seq.sentText += a >= 'a' && a <= 'z' ? static_cast<char>(a - 32) : a;
        } else if (auto seg = segmentTable().find(c); seg != segmentTable().end()) {
            group.push_back(seg->second);
            if (c != "~") // the blank prints nothing
                seq.sentText += c;
        } else if (auto un = unsupportedTable().find(c); un != unsupportedTable().end()) {
            diag(un->second);
            // The character stays out of sentText too, so a read-back does not expect it.
            seq.unsent.push_back(c);
        } else {
            diag("(error) unknown character encountered:" + c);
            seq.unsent.push_back(c);
        }
        // Pushed even when empty, so that groups[i] stays the group of chars[i]: a "*" met while
        // already in figures leaves an empty one.
        seq.groups.push_back(std::move(group));
    }

    // Close in letters, so that the receiver is in letters for whatever comes next.
    if (!chars.empty() && !inLetterClass(chars.back()))
        seq.closing.push_back("LTRS.WAV");
    // One silence for each marker, after any closing shift. A text of markers alone has no groups
    // and closes with just these.
    seq.closing.insert(seq.closing.end(), silences, "silence.wav");
    return seq;
}

} // namespace construction
