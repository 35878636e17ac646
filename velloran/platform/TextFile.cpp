/*
 * Decodes text files into UTF-8 lines and writes lines out again. A reader takes in and splits its
 * whole input when it is built, after which readLine only moves next_ through lines_, so later
 * changes to the file are not seen. A writer holds one C stream from its constructor until close()
 * or the destructor, and a null file_ marks it as closed.
 */
#include "TextFile.h"

#include "Errors.h"
#include "FileBytes.h"
#include "Utf8.h"

#include <cerrno>

namespace platform {
namespace {

// Windows-1252 characters 0x80..0x9F; the five undefined codes keep their C1 code points.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

std::string decodeText(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        size_t n = utf8::sequenceLength(bytes, i);
        if (n > 0) {
            out.append(bytes, i, n);
            i += n;
            continue;
        }
        auto b = static_cast<unsigned char>(bytes[i++]);
        // ASCII bytes were copied above, so b is at least 0x80 and the index runs from 0 to 31.
        // From 0xA0 up the byte equals its code point: 0x80 becomes U+20AC, 0xE9 becomes U+00E9.
        utf8::append(b < 0xA0 ? Cp1252High[b - 0x80] : b, out);
    }
    return out;
}

TextFileReader::TextFileReader(const std::string& path) {
    split(decodeTextFile(readFileBytes(path)));
}

TextFileReader TextFileReader::fromBytes(const std::string& bytes) {
    TextFileReader reader;
    reader.split(decodeTextFile(bytes));
    return reader;
}

void TextFileReader::split(const std::string& text) {
    size_t start = 0;
    // A line end at the very end adds no empty line after it, and empty text gives no lines.
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines_.push_back(text.substr(start)); // a last line without a line end
            break;
        }
        lines_.push_back(text.substr(start, end - start));
        // CR LF counts as one line end: in "a\r\nb" end is 1 and the next line starts at 3.
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
}

bool TextFileReader::atEnd() const {
    return next_ >= lines_.size();
}

std::string TextFileReader::readLine() {
    if (atEnd())
        throw makeError(err::InputPastEndOfFile);
    return lines_[next_++];
}

TextFileWriter::TextFileWriter(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_)
        throw fileError(path, errno);
}

// A failing fclose goes unreported here, since a destructor must not throw; callers who need to
// know use close().
TextFileWriter::~TextFileWriter() {
    if (file_)
        std::fclose(file_);
}

void TextFileWriter::writeLine(const std::string& text) {
    if (!file_)
        throw makeError(err::BadFileNameOrNumber);
    // Flushed line by line, so that a log shows every line written before a crash.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
        std::fwrite("\r\n", 1, 2, file_) != 2 || std::fflush(file_) != 0)
        throw errorFromErrno(errno);
}

void TextFileWriter::close() {
    if (!file_)
        return;
    std::FILE* f = file_;
    // Cleared before fclose, because the stream is gone even when fclose fails and the destructor
    // must not close it again.
    file_ = nullptr;
    if (std::fclose(f) != 0)
        throw errorFromErrno(errno);
}

} // namespace platform
