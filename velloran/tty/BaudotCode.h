// The five-bit Baudot code with the US TTY figures, as one table: the alphabet builder makes a
// segment file from each row's elements, and the TTY decoder prints each code's letter or
// figure from the same row.
#pragma once

#include <span>

namespace tty::baudot {

// A character's elements from start to stop (S space, M mark: the start bit, five data bits
// with the lowest first, two stop bits), its letter and the figure that shares its code.
struct Code {
    const char* file;       // the segment file of the letter (or of the space or a shift)
    const char* elements;   // eight elements
    const char* figureFile; // the segment file of the figure; null: none
    char letter;            // what a TTY prints in letters; '\0': a shift
    char figure;            // what it prints in figures; '\a' for the bell, '\0': a shift
};

// The letters, the space and the two shifts. Blank (00000), line feed (01000) and carriage
// return (00010) have no segment file of their own and are not listed.
std::span<const Code> codes();

// The five data bits of a row as a number, the first data bit lowest.
int valueOf(const Code& code);

inline constexpr int kBlank = 0;
inline constexpr int kLineFeed = 2;
inline constexpr int kCarriageReturn = 8;
inline constexpr int kSpace = 4;
inline constexpr int kFigures = 27;
inline constexpr int kLetters = 31;

} // namespace tty::baudot
