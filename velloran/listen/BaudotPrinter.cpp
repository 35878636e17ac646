/*
 * Turns Baudot codes into text one at a time. Shift codes print nothing but select the table that
 * later codes are looked up in, so codes must be fed in the order received.
 */
#include "BaudotPrinter.h"

#include "BaudotCode.h"

#include <array>

namespace listen {
namespace {

struct Shifts {
    std::array<char, 32> letters{};
    std::array<char, 32> figures{};
};

// Built once, on first use; a code missing from the list keeps '\0' in both tables, which feed
// skips.
const Shifts& shifts() {
    static const Shifts table = [] {
        Shifts t;
        for (const tty::baudot::Code& c : tty::baudot::codes()) {
            const auto v = static_cast<size_t>(tty::baudot::valueOf(c));
            t.letters[v] = c.letter;
            t.figures[v] = c.figure;
        }
        return t;
    }();
    return table;
}

} // namespace

void BaudotPrinter::feed(int code) {
    namespace b = tty::baudot;
    switch (code) {
    case b::kLetters:
        figures_ = false;
        return;
    case b::kFigures:
        figures_ = true;
        return;
    case b::kBlank:
        return;
    case b::kCarriageReturn:
        text_ += '\n';
        afterReturn_ = true;
        return;
    case b::kLineFeed:
        // Return, feed, feed gives two line ends: the first feed clears the flag, so the second
        // prints.
        if (!afterReturn_)
            text_ += '\n';
        afterReturn_ = false;
        return;
    default:
        break;
    }
    // Even a bell, which prints nothing, parts a return from its line feed; shifts and blanks have
    // returned before this.
    afterReturn_ = false;
    if (code == b::kSpace && unshiftOnSpace_)
        figures_ = false;
    // The mask keeps the index within the 32 entries.
    const char c = (figures_ ? shifts().figures : shifts().letters)[static_cast<size_t>(code & 31)];
    if (c != '\0' && c != '\a')
        text_ += c;
}

} // namespace listen
