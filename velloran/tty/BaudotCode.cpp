/*
 * Keeps each character's line elements and derives its numeric code from them, so the two cannot
 * disagree.
 */
#include "BaudotCode.h"

namespace tty::baudot {
namespace {

// Rows run by letter, not by code value, so a received code has to be matched through valueOf
// rather than used as an index. Each elements text needs its eight characters, since valueOf reads
// up to the sixth unchecked.
const Code kCodes[] = {
    {"a.wav", "SMMSSSMM", "dash.wav", 'A', '-'},
    {"b.wav", "SMSSMMMM", "question.wav", 'B', '?'},
    {"c.wav", "SSMMMSMM", "colon.wav", 'C', ':'},
    {"d.wav", "SMSSMSMM", "dollar.wav", 'D', '$'},
    {"e.wav", "SMSSSSMM", "3.wav", 'E', '3'},
    {"f.wav", "SMSMMSMM", "exclamation.wav", 'F', '!'},
    {"g.wav", "SSMSMMMM", "and.wav", 'G', '&'},
    {"h.wav", "SSSMSMMM", "pound.wav", 'H', '#'},
    {"i.wav", "SSMMSSMM", "8.wav", 'I', '8'},
    {"j.wav", "SMMSMSMM", "singlequote.wav", 'J', '\''},
    {"k.wav", "SMMMMSMM", "leftparen.wav", 'K', '('},
    {"l.wav", "SSMSSMMM", "rightparen.wav", 'L', ')'},
    {"m.wav", "SSSMMMMM", "period.wav", 'M', '.'},
    {"n.wav", "SSSMMSMM", "comma.wav", 'N', ','},
    {"o.wav", "SSSSMMMM", "9.wav", 'O', '9'},
    {"p.wav", "SSMMSMMM", "0.wav", 'P', '0'},
    {"q.wav", "SMMMSMMM", "1.wav", 'Q', '1'},
    {"r.wav", "SSMSMSMM", "4.wav", 'R', '4'},
    {"s.wav", "SMSMSSMM", nullptr, 'S', '\a'},
    {"t.wav", "SSSSSMMM", "5.wav", 'T', '5'},
    {"u.wav", "SMMMSSMM", "7.wav", 'U', '7'},
    {"v.wav", "SSMMMMMM", "semicolon.wav", 'V', ';'},
    {"w.wav", "SMMSSMMM", "2.wav", 'W', '2'},
    {"x.wav", "SMSMMMMM", "slash.wav", 'X', '/'},
    {"y.wav", "SMSMSMMM", "6.wav", 'Y', '6'},
    {"z.wav", "SMSSSMMM", "quote.wav", 'Z', '"'},
    {"space.wav", "SSSMSSMM", nullptr, ' ', ' '},
    {"LTRS.wav", "SMMMMMMM", nullptr, '\0', '\0'},
    {"FIGS.wav", "SMMSMMMM", nullptr, '\0', '\0'},
};

} // namespace

std::span<const Code> codes() {
    return kCodes;
}

int valueOf(const Code& code) {
    int value = 0;
    // Element 0 is the start bit, so data bit 0 is element 1. For A, SMMSSSMM has M at elements 1
    // and 2, giving 1 + 2 = 3; FIGS, SMMSMMMM, gives 1 + 2 + 8 + 16 = 27, which is kFigures.
    for (int bit = 0; bit < 5; ++bit)
        if (code.elements[1 + bit] == 'M')
            value |= 1 << bit;
    return value;
}

} // namespace tty::baudot
