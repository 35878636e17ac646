/*
 * Checks how text files are decoded, split into lines and written back, and which error numbers
 * failures carry. Reading accepts mixed line ends and both UTF-8 and Windows-1252 bytes, while
 * writing produces only UTF-8 with CR LF. The helpers reduce a file to its lines and an action to
 * its error number, so most cases are single comparisons.
 */
#include "TextFile.h"
#include "Errors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using platform::decodeText;
using platform::RuntimeError;
using platform::TextFileReader;
using platform::TextFileWriter;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// atEnd is asked before each readLine, because reading past the end throws. An empty file
// therefore gives no lines at all.
std::vector<std::string> readAll(const std::string& path) {
    TextFileReader reader(path);
    std::vector<std::string> lines;
    while (!reader.atEnd())
        lines.push_back(reader.readLine());
    return lines;
}

// Returns 0 when nothing was thrown. An exception other than RuntimeError passes through and fails
// the test.
int errorNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

TEST(TextFileTest, decodeTextKeepsUtf8AndTakesOtherBytesAsWindows1252) {
    // Bytes that do not form valid UTF-8 are converted one by one. The encoded surrogate ED A0 80
    // thus becomes three characters, and a lone E9 becomes C3 A9. The case with a zero byte passes
    // its length, since a string made from the bare literal would stop at the zero.
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x9E", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x9E"},
        {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"\x81\x9D", "\xC2\x81\xC2\x9D"},                 // undefined codes keep their C1 points
        {"\xC3", "\xC3\x83"},                             // a sequence cut short
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                 // an overlong form
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // an encoded surrogate
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeText(c.bytes), c.text) << c.bytes;
}

TEST(TextFileTest, readerEndsLinesAtCrLfOrCrLfAndKeepsALastLineWithoutEnd) {
    TempDir dir;
    // CR LF counts as one end, but CR CR LF as two: in the case "a\n\nb\r\r\n" the first CR ends
    // "b" and the CR LF after it ends an empty line. A leading byte order mark is not part of the
    // first line.
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"\r\n", {""}},
        {"a\n\nb\r\r\n", {"a", "", "b", ""}},
        {"\xEF\xBB\xBFheader\r\n\x93x\x94", {"header", "\xE2\x80\x9Cx\xE2\x80\x9D"}},
    };
    for (const auto& c : cases) {
        writeFile(dir.file("t.txt"), c.bytes);
        EXPECT_EQ(readAll(dir.file("t.txt")), c.lines) << c.bytes;
    }
}

TEST(TextFileTest, readingPastTheEndIsError62) {
    TempDir dir;
    writeFile(dir.file("empty.txt"), "");
    TextFileReader empty(dir.file("empty.txt"));
    EXPECT_TRUE(empty.atEnd());
    EXPECT_EQ(errorNumber([&] { empty.readLine(); }), platform::err::InputPastEndOfFile);

    writeFile(dir.file("one.txt"), "only\r\n");
    TextFileReader one(dir.file("one.txt"));
    EXPECT_EQ(one.readLine(), "only");
    // The final CR LF closes the line and does not start another, empty one.
    EXPECT_TRUE(one.atEnd());
    // Caught by hand because the description is wanted here, which errorNumber does not return.
    try {
        one.readLine();
        FAIL() << "no error past the end";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.description(), "Input past end of file");
    }
}

TEST(TextFileTest, openingFailuresCarryTheirNumbers) {
    TempDir dir;
    writeFile(dir.file("file"), "x");
    using namespace platform::err;
    EXPECT_EQ(errorNumber([&] { TextFileReader r(dir.file("missing.txt")); }), FileNotFound);
    EXPECT_EQ(errorNumber([&] { TextFileReader r(dir.file("nofolder/a.txt")); }), PathNotFound);
    // A regular file where a folder is needed counts as a missing path, the same as a folder that
    // does not exist.
    EXPECT_EQ(errorNumber([&] { TextFileReader r(dir.file("file/a.txt")); }), PathNotFound);
    // Linux lets a folder be opened for reading, so a successful open alone does not show that
    // there is a file to read.
    EXPECT_EQ(errorNumber([&] { TextFileReader r(dir.path().string()); }), PathFileAccessError);
    EXPECT_EQ(errorNumber([&] { TextFileWriter w(dir.file("nofolder/a.txt")); }), PathNotFound);
    EXPECT_EQ(errorNumber([&] { TextFileWriter w(dir.path().string()); }), PathFileAccessError);
}

TEST(TextFileTest, writerWritesUtf8WithCrLfAndStartsAfresh) {
    TempDir dir;
    const std::string path = dir.file("log.txt");
    {
        TextFileWriter w(path);
        w.writeLine("caf\xC3\xA9");
        w.writeLine("");
        // Read while the writer is still open, so lines held back in a buffer would be missed
        // here.
        EXPECT_EQ(readFile(path), "caf\xC3\xA9\r\n\r\n"); // each line reaches the file at once
    }
    {
        // Opening the same path again discards the earlier lines; nothing is appended.
        TextFileWriter w(path);
        w.writeLine("fresh");
        w.close();
        EXPECT_FALSE(w.isOpen());
        // Writing after close must raise an error and not drop the line silently.
        EXPECT_EQ(errorNumber([&] { w.writeLine("late"); }), platform::err::BadFileNameOrNumber);
    }
    EXPECT_EQ(readFile(path), "fresh\r\n");
    EXPECT_EQ(readAll(path), std::vector<std::string>{"fresh"});
}

} // namespace
