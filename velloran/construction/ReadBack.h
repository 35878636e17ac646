// Reading a built prompt back as a TTY at the site's rate would, and comparing it with what the
// encoder sent: a prompt at the wrong rate, or one that lost characters, is then no longer
// counted good in silence.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace construction {

// What a built file is checked against.
struct ReadBackCheck {
    std::string path;     // the built file
    std::string expected; // what a TTY should print: the encoder's sent characters
    double rate = 0;      // the site's TTY rate
    double builtRate = 0; // the rate of the segment set it was built from; 0: not known
};

// "    (error) Not sent: É € ’": each dropped character once, in order of first appearance.
std::string NotSentLine(const std::vector<std::string>& unsent);

// The text as compared: upper case, each run of blanks, tabs and line ends one blank, none at
// either end. A TTY starts a new line where the decoder writes a line end, and a blank at the
// start or end of a prompt is nothing a listener sees.
std::string ComparableText(const std::string& text);

// Nothing when the file was built at the site's rate and, decoded at that rate, reads as
// expected. Else the line that says what a TTY reads: "    (error) A TTY reads: TEXT", or
// garbage and both rates when the rates differ (the decoder would read a signal a tenth off the
// rate it is told, and a TTY does not); when the file cannot be read, a line that names it.
std::optional<std::string> ReadBackReport(const ReadBackCheck& check);

namespace text {
constexpr const char* kNotSent = "    (error) Not sent: ";
constexpr const char* kTtyReads = "    (error) A TTY reads: ";
constexpr const char* kNothing = "(nothing)";
constexpr const char* kGarbage = "garbage (the prompt is at ";
constexpr const char* kCannotReadBack = "    (error) The prompt could not be read back: ";
} // namespace text

} // namespace construction
