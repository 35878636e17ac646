// The one UTF-8 codec of the program. A well-formed sequence has no overlong form, no
// surrogate and nothing above U+10FFFF; any other byte stands alone, as an invalid byte.
#pragma once

#include <string>

namespace platform::utf8 {

// Length of the well-formed sequence at s[i], or 0 when none starts there.
size_t sequenceLength(const std::string& s, size_t i);

// The code point of the well-formed sequence of length n at s[i].
char32_t decode(const std::string& s, size_t i, size_t n);

// Appends the code point as UTF-8.
void append(char32_t c, std::string& out);

} // namespace platform::utf8
