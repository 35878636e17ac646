// The string family's row functions on arbitrary text and buffer sizes: a row is copied
// without overrunning the caller's buffer and is the start of that line of the text.
#include "FuzzSupport.h"
#include "grellon.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // The first two bytes choose the buffer size and the row; the rest is the text.
    const int32_t bufferSize = data[0] % 64;
    const int32_t wanted = data[1] % 16;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const char* c = text.c_str(); // up to the first null byte

    int32_t rows = -1, columns = -1;
    FUZZ_CHECK(StrGetRowColumnCount(c, &rows, &columns) == 0);
    FUZZ_CHECK(rows >= 0 && columns >= 0);

    std::vector<std::string> lines;
    for (const char *p = c, *end = c + std::strlen(c); p < end;) {
        const char* nl = std::strchr(p, '\n');
        lines.emplace_back(p, nl ? nl : end);
        p = nl ? nl + 1 : end;
    }
    FUZZ_CHECK(static_cast<size_t>(rows) == lines.size());

    // Exactly the buffer size given, so that a write past it is caught.
    std::unique_ptr<char[]> out(new char[bufferSize > 0 ? bufferSize : 1]);
    std::memset(out.get(), 'x', bufferSize > 0 ? bufferSize : 1);
    const int32_t result = StrGetRow(c, wanted, out.get(), bufferSize);
    if (bufferSize < 1) {
        FUZZ_CHECK(result == -1);
        return 0;
    }
    FUZZ_CHECK(result == 0);
    if (wanted >= rows) {
        FUZZ_CHECK(out[0] == 'x'); // the buffer is left as it was
        return 0;
    }
    const std::string row(out.get(), ::strnlen(out.get(), static_cast<size_t>(bufferSize)));
    FUZZ_CHECK(row.size() < static_cast<size_t>(bufferSize));
    const std::string& line = lines[static_cast<size_t>(wanted)];
    FUZZ_CHECK(line.compare(0, row.size(), row) == 0);
    if (line.size() + 2 <= static_cast<size_t>(bufferSize))
        FUZZ_CHECK(row == line);
    return 0;
}
