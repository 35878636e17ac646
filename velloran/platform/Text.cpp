/*
 * Changes case, splits, searches and trims UTF-8 text held in byte strings. Case conversion runs
 * through mapCase, and the searches compare an upper-cased needle with the haystack as it is
 * folded piece by piece, so the offsets they return belong to the original text. Each search picks
 * the bytewise findAscii when both sides are ASCII and the slower findGeneral otherwise. Both
 * expect a needle that is already upper case and not empty, which their callers see to.
 */
#include "Text.h"

#include "Utf8.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace platform {
namespace {

// Length of the character at s[i]: its UTF-8 sequence, or 1 for a byte that starts none.
size_t sequenceLength(const std::string& s, size_t i) {
    const size_t n = utf8::sequenceLength(s, i);
    // A length of at least 1 keeps every loop that steps by it moving past invalid bytes.
    return n == 0 ? 1 : n;
}

// Made once, at the first use, and kept for the life of the process. Without C.UTF-8 the
// environment's character type is used; if that fails too the result is null, and the maps in
// toUpper and toLower then leave non-ASCII characters unchanged.
locale_t utf8Locale() {
    static locale_t loc = [] {
        locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    }();
    return loc;
}

template <typename Map> std::string mapCase(const std::string& text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t n = sequenceLength(text, i);
        auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            // The null locale selects the plain arithmetic in the caller's map, so ASCII letters
            // fold the same way whatever the language of the environment.
            out += static_cast<char>(map(b, static_cast<locale_t>(nullptr)));
        } else if (n == 1) {
            out += text[i]; // not UTF-8: leave the byte alone
        } else {
            char32_t c = utf8::decode(text, i, n);
            // The result may take a different number of bytes, as when the two-byte dotless i
            // becomes the one-byte I, so offsets into mapped text do not fit the original. A zero
            // result keeps the original character.
            auto mapped = static_cast<char32_t>(map(static_cast<wint_t>(c), utf8Locale()));
            // One character in, one character out.
            utf8::append(mapped ? mapped : c, out);
        }
        i += n;
    }
    return out;
}

bool isAscii(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The common case, ASCII on both sides: byte offsets and characters coincide, and case
// folding is one comparison per byte.
size_t findAscii(const std::string& haystack, const std::string& upperNeedle, size_t from) {
    const size_t n = upperNeedle.size();
    if (n == 0 || haystack.size() < n)
        return std::string::npos;
    const char first = upperNeedle[0];
    // The last start tried is size minus n, which keeps haystack[i + k] in range: 10 bytes and a
    // needle of 3 end at offset 7.
    for (size_t i = from; i + n <= haystack.size(); ++i) {
        if (asciiUpper(haystack[i]) != first)
            continue;
        size_t k = 1;
        while (k < n && asciiUpper(haystack[i + k]) == upperNeedle[k])
            ++k;
        if (k == n)
            return i;
    }
    return std::string::npos;
}

// Any text: compares whole characters after case folding, so that offsets stay those of the
// haystack itself.
size_t findGeneral(const std::string& haystack, const std::string& upperNeedle, size_t from) {
    const std::string& n = upperNeedle;
    // Stepping by whole characters keeps a hit from starting inside a multibyte sequence.
    for (size_t i = from; i < haystack.size(); i += sequenceLength(haystack, i)) {
        size_t h = i, k = 0;
        while (k < n.size() && h < haystack.size()) {
            size_t hl = sequenceLength(haystack, h);
            size_t nl = sequenceLength(n, k);
            if (toUpper(haystack.substr(h, hl)) != n.substr(k, nl))
                break;
            // Each side advances by its own length, since a character and its upper case can
            // differ in bytes.
            h += hl;
            k += nl;
        }
        // If the haystack runs out first, k stays short of the needle's size and this is no match.
        if (k == n.size())
            return i;
    }
    return std::string::npos;
}

} // namespace

std::string toUpper(const std::string& text) {
    return mapCase(text, [](wint_t c, locale_t loc) -> wint_t {
        if (!loc)
            return (c >= 'a' && c <= 'z') ? c - 32 : c;
        return ::towupper_l(c, loc);
    });
}

std::string toLower(const std::string& text) {
    return mapCase(text, [](wint_t c, locale_t loc) -> wint_t {
        if (!loc)
            return (c >= 'A' && c <= 'Z') ? c + 32 : c;
        return ::towlower_l(c, loc);
    });
}

std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        size_t n = sequenceLength(text, i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    if (isAscii(a) && isAscii(b))
        return equalsAsciiNoCase(a, b);
    // Upper-cased copies are compared without a size check first, because texts of different byte
    // lengths can still be equal here.
    return toUpper(a) == toUpper(b);
}

bool equalsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

size_t findNoCase(const std::string& haystack, const std::string& needle, size_t from) {
    if (needle.empty())
        return std::string::npos;
    const std::string upper = toUpper(needle);
    return isAscii(haystack) && isAscii(upper) ? findAscii(haystack, upper, from)
                                               : findGeneral(haystack, upper, from);
}

bool containsNoCase(const std::string& haystack, const std::string& needle) {
    return findNoCase(haystack, needle) != std::string::npos;
}

std::string replaceAllNoCase(const std::string& text, const std::string& needle,
                             const std::string& replacement) {
    if (needle.empty())
        return text;
    const std::string upper = toUpper(needle);
    const bool ascii = isAscii(text) && isAscii(upper);
    // Counted in characters, not bytes: toUpper keeps their number, so a match covers this many
    // characters of the text even where its byte length differs from the needle's.
    const size_t nChars = characters(needle).size();
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t hit = ascii ? findAscii(text, upper, pos) : findGeneral(text, upper, pos);
        if (hit == std::string::npos)
            break;
        out.append(text, pos, hit - pos);
        out += replacement;
        // Step over the matched characters of the haystack.
        size_t end = hit;
        for (size_t c = 0; c < nChars && end < text.size(); ++c)
            end += sequenceLength(text, end);
        // The search goes on in text behind the match, so a replacement that contains the needle
        // is not replaced again.
        pos = end;
    }
    // A match covers at least one character, so pos is still 0 only when nothing was found.
    if (pos == 0)
        return text;
    out.append(text, pos, std::string::npos);
    return out;
}

std::string replaceAll(const std::string& text, const std::string& needle,
                       const std::string& replacement) {
    if (needle.empty())
        return text;
    std::string out;
    size_t pos = 0, hit;
    while ((hit = text.find(needle, pos)) != std::string::npos) {
        out.append(text, pos, hit - pos);
        out += replacement;
        // Matches do not overlap: replacing "aa" by "b" in "aaa" hits at 0, goes on at 2 and gives
        // "ba".
        pos = hit + needle.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string trimSpaces(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // A character other than a blank exists here, so the second search succeeds: "  ab " has first
    // 2 and last 3, hence length 2. Tabs and line ends are kept.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string withSignBlank(long n) {
    return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

} // namespace platform
