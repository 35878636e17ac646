// Text helpers for UTF-8 strings: case conversion one character at a time, characters as
// units, and search and replace without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Upper or lower case by the locale's rules, one character in and one character out.
std::string toUpper(const std::string& text);
std::string toLower(const std::string& text);

// The text's characters, each a whole UTF-8 sequence (an invalid byte stands alone).
std::vector<std::string> characters(const std::string& text);

// The text without its leading and trailing blanks.
std::string trimSpaces(const std::string& text);

// ASCII letters folded, every other byte as it is: for the names a program matches (registry
// keys, file names, locale names), where case rules of a language do not apply.
constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool equalsAsciiNoCase(std::string_view a, std::string_view b);

// Equal without regard to case, by the locale's rules (text a user typed).
bool equalsNoCase(const std::string& a, const std::string& b);

// Byte offset of the first occurrence of needle at or after from, ignoring case; npos if none.
size_t findNoCase(const std::string& haystack, const std::string& needle, size_t from = 0);

bool containsNoCase(const std::string& haystack, const std::string& needle);

// Replaces every non-overlapping occurrence of needle, scanning from the left, ignoring case.
// An empty needle changes nothing.
std::string replaceAllNoCase(const std::string& text, const std::string& needle,
                             const std::string& replacement);

// A number as the windows write one: a blank where the sign of a non-negative number stands.
std::string withSignBlank(long n);

// Replaces every occurrence of needle exactly (case kept).
std::string replaceAll(const std::string& text, const std::string& needle,
                       const std::string& replacement);

} // namespace platform
