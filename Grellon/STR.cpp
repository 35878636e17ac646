// The string utility family: small functions on null-terminated byte strings, most of which
// edit the caller's buffer in place. Strings are UTF-8; walking a string steps over whole
// characters, and a character is compared with a given one by its first byte.
#include "grellon.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

const char kSource[] = "Grellon/STR";
const uint32_t kStrDupLine = 137;
const uint32_t kStrDupFreeLine = 157;

using uchar = unsigned char;

bool isContinuation(char c) {
    return (uchar(c) & 0xC0) == 0x80;
}

// Bytes of the character starting at p: a well-formed UTF-8 sequence, else a single byte
// (so text in another code page is still walked byte by byte).
size_t charLength(const char* p) {
    const uchar lead = uchar(*p);
    const size_t n = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    for (size_t i = 1; i < n; ++i)
        if (!isContinuation(p[i])) // the terminator is no continuation byte
            return 1;
    return n;
}

// Start of the character that ends just before p; p is past start.
char* previousChar(char* start, char* p) {
    char* q = p - 1;
    for (int back = 0; back < 3 && q > start && isContinuation(*q); ++back)
        --q;
    return q + charLength(q) == p ? q : p - 1;
}

// The C library's white-space class; bytes of 0x80 and above never belong to it.
bool isWhite(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
        return true;
    default:
        return false;
    }
}

char* toDigits(int32_t value, char* buffer, int32_t radix) {
    if (!buffer)
        return nullptr;
    if (radix < 2 || radix > 36) {
        buffer[0] = '\0';
        return buffer;
    }
    // Only radix 10 is signed; other radices show the value's 32 bits as unsigned.
    const bool negative = radix == 10 && value < 0;
    uint32_t rest = negative ? 0u - uint32_t(value) : uint32_t(value);
    char digits[32];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdefghijklmnopqrstuvwxyz"[rest % uint32_t(radix)];
        rest /= uint32_t(radix);
    } while (rest != 0);
    char* out = buffer;
    if (negative)
        *out++ = '-';
    while (count > 0)
        *out++ = digits[--count];
    *out = '\0';
    return buffer;
}

// The decimal integer at the start of the first `look` characters, saturated to 32 bits.
int32_t parseDecimal(const char* text, size_t look) {
    if (!text)
        return 0;
    char head[33];
    const size_t n = strnlen(text, look);
    std::memcpy(head, text, n);
    head[n] = '\0';
    const long value = std::strtol(head, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

} // namespace

extern "C" {

char* StrItoA(int32_t value, char* buffer, int32_t radix) {
    return toDigits(value, buffer, radix);
}

char* StrLtoA(int32_t value, char* buffer, int32_t radix) {
    return toDigits(value, buffer, radix);
}

int32_t StrAtoI(const char* text) {
    return parseDecimal(text, 16);
}

int32_t StrAtoL(const char* text) {
    return parseDecimal(text, 32);
}

char* StrDup(const char* text) {
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    if (length >= size_t(INT32_MAX))
        return nullptr;
    auto* copy =
        static_cast<char*>(MemAllocEx(nullptr, int32_t(length + 1), 0, kSource, kStrDupLine));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

int32_t StrDupFree(char* copy) {
    if (!copy)
        return -1;
    return MemFreeEx(nullptr, copy, kSource, kStrDupFreeLine) == nullptr ? 0 : -1;
}

char* StrClean(char* buffer, const char* source, int32_t length) {
    if (!buffer || !source || length < 0)
        return nullptr;
    // Move first, then terminate: with overlapping buffers a terminator written first could
    // land inside the bytes still to be moved.
    std::memmove(buffer, source, size_t(length));
    buffer[length] = '\0';
    StrTrimWhite(buffer);
    StrTrimWhiteLeading(buffer);
    return buffer;
}

char StrGetLastChr(const char* text) {
    if (!text || !*text)
        return '\0';
    return text[std::strlen(text) - 1];
}

char* StrSetLastChr(char* text, char character) {
    if (!text)
        return nullptr;
    if (const size_t length = std::strlen(text))
        text[length - 1] = character;
    return text;
}

char* StrTrimChr(char* text, char character) {
    if (!text)
        return nullptr;
    char* end = text + std::strlen(text);
    while (end > text) {
        char* last = previousChar(text, end);
        if (*last != character)
            break;
        end = last;
    }
    *end = '\0';
    return text;
}

char* StrTrimChrLeading(char* text, char character) {
    if (!text)
        return nullptr;
    char* p = text;
    while (*p && *p == character)
        p += charLength(p);
    if (p != text)
        std::memmove(text, p, std::strlen(p) + 1);
    return text;
}

char* StrTrimWhite(char* text) {
    if (!text)
        return nullptr;
    char* end = text + std::strlen(text);
    while (end > text) {
        char* last = previousChar(text, end);
        if (uchar(*last) >= 0x80 || !isWhite(*last))
            break;
        end = last;
    }
    *end = '\0';
    return text;
}

char* StrTrimWhiteLeading(char* text) {
    if (!text)
        return nullptr;
    char* p = text;
    while (uchar(*p) < 0x80 && isWhite(*p))
        ++p;
    if (p != text)
        std::memmove(text, p, std::strlen(p) + 1);
    return text;
}

char* StrTrimQuotes(char* text) {
    if (!text)
        return nullptr;
    StrTrimChrLeading(text, '"');
    return StrTrimChr(text, '"');
}

char* StrChrCat(char* text, char character) {
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    text[length] = character;
    text[length + 1] = '\0';
    return text;
}

char* StrChrCatLeft(char* text, char character) {
    if (!text)
        return nullptr;
    std::memmove(text + 1, text, std::strlen(text) + 1);
    text[0] = character;
    return text;
}

char* StrInsert(char* buffer, const char* text) {
    if (!buffer || !text)
        return nullptr;
    const size_t length = std::strlen(text);
    std::memmove(buffer + length, buffer, std::strlen(buffer) + 1);
    std::memcpy(buffer, text, length);
    return buffer;
}

char* StrSetN(char* buffer, char character, int32_t count) {
    if (!buffer || count < 0)
        return nullptr;
    std::memset(buffer, uchar(character), size_t(count));
    buffer[count] = '\0';
    return buffer;
}

char* StrCpyXChr(char* buffer, const char* source, char character) {
    if (!buffer || !source)
        return nullptr;
    if (character == '\0') {
        std::memmove(buffer, source, std::strlen(source) + 1);
        return buffer;
    }
    char* out = buffer;
    for (const char* p = source; *p;) {
        const size_t n = charLength(p);
        if (*p != character) {
            std::memmove(out, p, n);
            out += n;
        }
        p += n;
    }
    *out = '\0';
    return out;
}

int32_t StrGetRowColumnCount(const char* text, int32_t* rows, int32_t* columns) {
    if (!text || !rows || !columns)
        return -1;
    int32_t rowCount = 0;
    int32_t widest = 0;
    int32_t length = 0;
    bool inRow = false; // a line feed at the very end opens no further row
    for (const char* p = text; *p;) {
        if (*p == '\n') {
            ++rowCount;
            widest = length > widest ? length : widest;
            length = 0;
            inRow = false;
            ++p;
        } else {
            ++length;
            inRow = true;
            p += charLength(p);
        }
    }
    if (inRow) {
        ++rowCount;
        widest = length > widest ? length : widest;
    }
    *rows = rowCount;
    *columns = widest;
    return 0;
}

int32_t StrGetRow(const char* text, int32_t row, char* out, int32_t size) {
    // A buffer without room for its terminator cannot be written at all.
    if (!text || !out || row < 0 || size < 1)
        return -1;
    const char* p = text;
    for (int32_t index = 0; *p; ++index) {
        if (index == row) {
            // The row's first characters that fit in size - 2 bytes; a character is never split.
            const size_t room = size > 2 ? size_t(size) - 2 : 0;
            size_t used = 0;
            while (*p && *p != '\n') {
                const size_t n = charLength(p);
                if (used + n > room)
                    break;
                std::memcpy(out + used, p, n);
                used += n;
                p += n;
            }
            out[used] = '\0';
            return 0;
        }
        while (*p && *p != '\n')
            p += charLength(p);
        if (*p == '\n')
            ++p;
    }
    return 0; // the text ended before the requested row: the buffer is left as it was
}

} // extern "C"
