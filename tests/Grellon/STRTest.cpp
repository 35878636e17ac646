/*
 * Checks the string functions against tables of inputs and expected results. In-place edits share
 * one parameterized test that runs a stored callable on a pre-filled buffer, while conversions,
 * counting and row extraction loop over tables of their own. Many cases hold UTF-8 or stray high
 * bytes, to pin down where a function works by character and where by byte. The last fixture
 * collects trace lines to show that StrDup takes its memory from the heap manager and StrDupFree
 * gives it back.
 */
#include "grellon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using testsupport::TempDir;
using testsupport::writeFile;

using testsupport::ScopedEnv;

namespace {

// A buffer with room to grow and a known filling behind the text.
struct Buffer {
    // Copies the terminator too, so the text may have at most 63 bytes. An edit that forgets to
    // terminate its result runs into the '#' filling and fails the comparison.
    explicit Buffer(const std::string& text) {
        std::memset(bytes, '#', sizeof bytes);
        std::memcpy(bytes, text.c_str(), text.size() + 1);
    }
    char bytes[64];
};

// One row of the edit tables. The callable takes just the buffer, so functions with further
// arguments are wrapped in a lambda that supplies them.
struct EditCase {
    const char* what;
    std::function<char*(char*)> edit;
    std::string before;
    std::string after;
};

// GoogleTest finds this by argument lookup and prints the case's description; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.what;
}

// Empty on purpose: it ties the suite name to the parameter type, and both tables below are
// instantiated for it.
class StrEditTest : public ::testing::TestWithParam<EditCase> {};

// Every in-place edit returns its first argument and leaves the text in the expected state.
TEST_P(StrEditTest, editsTheBufferInPlace) {
    const EditCase& c = GetParam();
    Buffer b(c.before);
    // Getting the same address back means that trimming at the front moves the text down instead
    // of returning a pointer further in.
    EXPECT_EQ(c.edit(b.bytes), b.bytes);
    EXPECT_EQ(std::string(b.bytes), c.after);
}

// Captures ch by value, because the lambda is stored in the table and outlives this call.
auto trimChr(char ch) {
    return [ch](char* s) { return StrTrimChr(s, ch); };
}
auto trimChrLeading(char ch) {
    return [ch](char* s) { return StrTrimChrLeading(s, ch); };
}

// A character matches by its first byte: trimming 0xC3 from "a" and two two-byte characters
// removes both whole and leaves "a". A stray 0xA9 counts as a character of its own, but as the
// last byte of a sequence it stays. Trimming the terminator at the front must not run past the end
// of the text. One literal is split before the "b", since b is a hex digit and would otherwise be
// read into the escape.
INSTANTIATE_TEST_SUITE_P(
    Trimming, StrEditTest,
    ::testing::Values(EditCase{"quotes at both ends", StrTrimQuotes, "\"abc\"\"", "abc"},
                      EditCase{"quotes only", StrTrimQuotes, "\"\"\"", ""},
                      EditCase{"inner quote stays", StrTrimQuotes, "a\"b", "a\"b"},
                      EditCase{"trailing white space", StrTrimWhite, "abc \t\r\n", "abc"},
                      EditCase{"all white", StrTrimWhite, " \v\f ", ""},
                      EditCase{"0xA0 is no white space", StrTrimWhite, "abc\xA0", "abc\xA0"},
                      EditCase{"stops at a high byte", StrTrimWhite, "x\xA0 \n", "x\xA0"},
                      EditCase{"after a UTF-8 character", StrTrimWhite, "\xC3\xA9 ", "\xC3\xA9"},
                      EditCase{"leading white space", StrTrimWhiteLeading, " \t\nabc ", "abc "},
                      EditCase{"leading high byte", StrTrimWhiteLeading, "\xA0 abc", "\xA0 abc"},
                      EditCase{"leading all white", StrTrimWhiteLeading, "   ", ""},
                      EditCase{"trailing character", trimChr('a'), "xaaa", "x"},
                      EditCase{"made only of it", trimChr('a'), "aaaa", ""},
                      EditCase{"empty text", trimChr('a'), "", ""},
                      // Backwards by characters: a UTF-8 character's last byte is not a character.
                      EditCase{"continuation byte", trimChr('\xA9'), "a\xC3\xA9", "a\xC3\xA9"},
                      EditCase{"by first byte", trimChr('\xC3'), "a\xC3\xA9\xC3\xB6", "a"},
                      EditCase{"stray continuation", trimChr('\xA9'), "a\xA9\xA9", "a"},
                      EditCase{"leading character", trimChrLeading('x'), "xxabx", "abx"},
                      EditCase{"leading by first byte", trimChrLeading('\xC3'),
                               "\xC3\xA9\xC3\xB6"
                               "b\xC3",
                               "b\xC3"},
                      EditCase{"leading terminator", trimChrLeading('\0'), "ab", "ab"}));

// The length given to StrClean limits the source before the trimming: 5 bytes of "  abcdef" are "
// abc", which gives "abc". StrSetN ends the text after the count, so 3 turns "zzzzzz" into "aaa"
// and 0 empties it. Where the source lies inside the buffer, the result must be right although
// reading and writing overlap.
INSTANTIATE_TEST_SUITE_P(
    Building, StrEditTest,
    ::testing::Values(
        EditCase{"append", [](char* s) { return StrChrCat(s, 'c'); }, "ab", "abc"},
        EditCase{"append to empty", [](char* s) { return StrChrCat(s, 'c'); }, "", "c"},
        EditCase{"prepend", [](char* s) { return StrChrCatLeft(s, 'a'); }, "bc", "abc"},
        EditCase{"prepend to empty", [](char* s) { return StrChrCatLeft(s, 'a'); }, "", "a"},
        EditCase{"set last", [](char* s) { return StrSetLastChr(s, 'x'); }, "abc", "abx"},
        EditCase{"set last of empty", [](char* s) { return StrSetLastChr(s, 'x'); }, "", ""},
        EditCase{"insert", [](char* s) { return StrInsert(s, "hello "); }, "world", "hello world"},
        EditCase{"insert into empty", [](char* s) { return StrInsert(s, "ab"); }, "", "ab"},
        EditCase{"insert nothing", [](char* s) { return StrInsert(s, ""); }, "abc", "abc"},
        EditCase{"fill", [](char* s) { return StrSetN(s, 'a', 3); }, "zzzzzz", "aaa"},
        EditCase{"fill none", [](char* s) { return StrSetN(s, 'a', 0); }, "zz", ""},
        EditCase{"clean", [](char* s) { return StrClean(s, "  ab c \r\n", 9); }, "", "ab c"},
        EditCase{"clean a prefix", [](char* s) { return StrClean(s, "  abcdef", 5); }, "", "abc"},
        // Overlapping buffers: the source is the buffer's own tail.
        EditCase{"clean own tail", [](char* s) { return StrClean(s, s + 2, 6); }, "xx  ab  ", "ab"},
        EditCase{"clean own tail, no white", [](char* s) { return StrClean(s, s + 1, 3); }, "xabc",
                 "abc"}));

TEST(StrTest, cpyXChrLeavesOutTheCharacterAndPointsAtTheTerminator) {
    struct Case {
        const char* source;
        char left;
        const char* result;
    };
    // The character is matched by its first byte here as well: leaving out 0xC3 drops the whole
    // two-byte character after "x" and also the lone 0xC3 at the end, giving "xy".
    for (const Case& c : {Case{"a b c", ' ', "abc"}, Case{"   ", ' ', ""}, Case{"abc", 'x', "abc"},
                          Case{"x\xC3\xA9y\xC3", '\xC3', "xy"}, Case{"a\xA9", '\xA9', "a"}}) {
        SCOPED_TRACE(c.source);
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        char* end = StrCpyXChr(buffer, c.source, c.left);
        EXPECT_EQ(std::string(buffer), c.result);
        // The result points at the new terminator, so a caller can go on writing there, unlike the
        // in-place edits, which return the start.
        EXPECT_EQ(end, buffer + std::strlen(c.result));
    }
    char buffer[16];
    // The exception to that rule: with character 0 nothing is left out and the start of the buffer
    // is returned.
    EXPECT_EQ(StrCpyXChr(buffer, "a b", '\0'), buffer) << "character 0 copies whole";
    EXPECT_STREQ(buffer, "a b");
}

// Works by bytes, unlike the trimming functions: for a two-byte character at the end it gives the
// second byte. Empty text gives the terminator.
TEST(StrTest, getLastChrGivesTheLastByte) {
    EXPECT_EQ(StrGetLastChr("abc"), 'c');
    EXPECT_EQ(StrGetLastChr("a\xC3\xA9"), '\xA9');
    EXPECT_EQ(StrGetLastChr(""), '\0');
}

TEST(StrTest, numbersToDigits) {
    struct Case {
        int32_t value;
        int32_t radix;
        const char* digits;
    };
    // Only radix 10 writes a minus sign. The others show the 32-bit pattern as unsigned, so -1
    // becomes ffffffff in radix 16 and 1z141z3, which is 4294967295, in radix 36. A radix outside
    // 2 to 36 gives empty text but still returns the buffer.
    for (const Case& c :
         {Case{255, 16, "ff"}, Case{-1, 2, "11111111111111111111111111111111"},
          Case{-1, 16, "ffffffff"}, Case{-255, 10, "-255"}, Case{INT32_MIN, 10, "-2147483648"},
          Case{INT32_MAX, 10, "2147483647"}, Case{0, 2, "0"}, Case{35, 36, "z"},
          Case{-1, 36, "1z141z3"}, Case{8, 8, "10"}, Case{5, 1, ""}, Case{5, 37, ""},
          Case{5, 0, ""}, Case{5, -10, ""}}) {
        SCOPED_TRACE(std::to_string(c.value) + " radix " + std::to_string(c.radix));
        for (auto convert : {StrItoA, StrLtoA}) {
            // The longest result is 32 binary digits and a terminator, 33 bytes.
            char buffer[40];
            std::memset(buffer, '#', sizeof buffer);
            EXPECT_EQ(convert(c.value, buffer, c.radix), buffer);
            EXPECT_STREQ(buffer, c.digits);
        }
    }
}

TEST(StrTest, textToNumbersLooksOnlyAtTheFirstCharacters) {
    // The zeros push the 7 to a chosen place. After 15 zeros it is the 16th character and both
    // functions see it; with one more zero it is the 17th, so StrAtoI gives 0 and StrAtoL still 7.
    // The 31 zeros do the same at the limit of 32.
    const std::string zeros15(15, '0');
    const std::string zeros31(31, '0');
    struct Case {
        std::string text;
        int32_t asInt;  // StrAtoI: first 16 characters
        int32_t asLong; // StrAtoL: first 32 characters
    };
    // Besides the length limits, the table fixes that reading stops at the first character that is
    // no digit, that a sign must touch its digits, and that values out of range are clamped to the
    // nearest int32_t.
    for (const Case& c :
         {Case{"  -42abc", -42, -42}, Case{"+17", 17, 17}, Case{"", 0, 0}, Case{"abc", 0, 0},
          Case{"\t\n 9", 9, 9}, Case{"- 5", 0, 0}, Case{zeros15 + "7", 7, 7},
          Case{zeros15 + "07", 0, 7}, Case{zeros31 + "7", 0, 7}, Case{zeros31 + "07", 0, 0},
          Case{"2147483647", INT32_MAX, INT32_MAX}, Case{"99999999999", INT32_MAX, INT32_MAX},
          Case{"-99999999999", INT32_MIN, INT32_MIN}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrAtoI(c.text.c_str()), c.asInt);
        EXPECT_EQ(StrAtoL(c.text.c_str()), c.asLong);
    }
}

TEST(StrTest, rowAndColumnCount) {
    struct Case {
        const char* text;
        int32_t rows, columns;
    };
    // A final line feed opens no further row, so "ab\ncde\n" has 2 rows, but an empty row in the
    // middle counts. Columns are characters of the longest row: two two-byte characters and a
    // three-byte one are 3 columns in 7 bytes, and stray bytes count one each.
    for (const Case& c : {Case{"ab\ncde\n", 2, 3}, Case{"ab\n\nx", 3, 2}, Case{"", 0, 0},
                          Case{"\n", 1, 0}, Case{"abc", 1, 3}, Case{"a\r\nbc", 2, 2},
                          Case{"\xC3\xA9\xC3\xA9\xE2\x82\xAC\nab", 2, 3}, Case{"\xA0\xA0", 1, 2}}) {
        SCOPED_TRACE(c.text);
        // -7 is no possible count, so an output that was not written is noticed. The failing calls
        // below must leave it standing.
        int32_t rows = -7, columns = -7;
        EXPECT_EQ(StrGetRowColumnCount(c.text, &rows, &columns), 0);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(columns, c.columns);
    }
    int32_t rows = -7, columns = -7;
    EXPECT_EQ(StrGetRowColumnCount(nullptr, &rows, &columns), -1);
    EXPECT_EQ(StrGetRowColumnCount("a", nullptr, &columns), -1);
    EXPECT_EQ(StrGetRowColumnCount("a", &rows, nullptr), -1);
    EXPECT_EQ(rows, -7);
    EXPECT_EQ(columns, -7);
}

TEST(StrTest, getRowCopiesWhatFitsOrLeavesTheBuffer) {
    const char* untouched = "(untouched)";
    struct Case {
        const char* text;
        int32_t row, size;
        int32_t result;
        const char* out;
    };
    // The results fit a limit of size minus 2 bytes of text: "cde" with size 3 gives "c", and "ab"
    // needs size 4. With size 5 there is room for 3 bytes, so only one two-byte character is
    // copied; size 6 takes both. A row that does not exist returns 0 like a success and leaves the
    // buffer alone, while an empty row writes an empty text.
    for (const Case& c : {
             Case{"ab\ncde", 1, 10, 0, "cde"},
             Case{"ab\ncde", 1, 3, 0, "c"},
             Case{"ab\ncde", 0, 4, 0, "ab"},
             Case{"ab\ncde", 0, 2, 0, ""},
             Case{"ab\ncde", 0, 1, 0, ""},
             Case{"ab\ncde", 5, 10, 0, untouched},
             Case{"ab\n", 1, 10, 0, untouched}, // a final line feed opens no row
             Case{"ab\n\ncd", 1, 10, 0, ""},
             Case{"a\r\nb", 0, 10, 0, "a\r"},
             Case{"", 0, 10, 0, untouched},
             // A character is copied whole or not at all.
             Case{"\xC3\xA9\xC3\xA9", 0, 5, 0, "\xC3\xA9"},
             Case{"\xC3\xA9\xC3\xA9", 0, 6, 0, "\xC3\xA9\xC3\xA9"},
             Case{"x\n\xE2\x82\xAC", 1, 4, 0, ""},
             Case{"ab", -1, 10, -1, untouched},
             Case{"ab", 0, 0, -1, untouched},
             Case{nullptr, 0, 10, -1, untouched},
         }) {
        // The null case must be replaced before the text reaches std::string, which may not be
        // built from a null pointer.
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " row " + std::to_string(c.row) +
                     " size " + std::to_string(c.size));
        char buffer[32];
        std::strcpy(buffer, untouched);
        EXPECT_EQ(StrGetRow(c.text, c.row, buffer, c.size), c.result);
        EXPECT_STREQ(buffer, c.out);
    }
    EXPECT_EQ(StrGetRow("ab", 0, nullptr, 10), -1);
}

// Where a null pointer would be dereferenced, the function gives its failure value.
TEST(StrTest, nullPointersGiveTheFailureValue) {
    // Shared by the failing calls below, so one comparison at the end shows whether any of them
    // wrote before giving up. Negative counts for StrClean and StrSetN are refused in the same way
    // as null pointers.
    char buffer[8] = "abc";
    EXPECT_EQ(StrItoA(1, nullptr, 10), nullptr);
    EXPECT_EQ(StrLtoA(1, nullptr, 10), nullptr);
    EXPECT_EQ(StrAtoI(nullptr), 0);
    EXPECT_EQ(StrAtoL(nullptr), 0);
    EXPECT_EQ(StrGetLastChr(nullptr), '\0');
    EXPECT_EQ(StrClean(nullptr, "a", 1), nullptr);
    EXPECT_EQ(StrClean(buffer, nullptr, 1), nullptr);
    EXPECT_EQ(StrClean(buffer, "a", -1), nullptr);
    EXPECT_EQ(StrSetLastChr(nullptr, 'x'), nullptr);
    EXPECT_EQ(StrTrimChr(nullptr, 'x'), nullptr);
    EXPECT_EQ(StrTrimChrLeading(nullptr, 'x'), nullptr);
    EXPECT_EQ(StrTrimWhite(nullptr), nullptr);
    EXPECT_EQ(StrTrimWhiteLeading(nullptr), nullptr);
    EXPECT_EQ(StrTrimQuotes(nullptr), nullptr);
    EXPECT_EQ(StrChrCat(nullptr, 'x'), nullptr);
    EXPECT_EQ(StrChrCatLeft(nullptr, 'x'), nullptr);
    EXPECT_EQ(StrInsert(nullptr, "x"), nullptr);
    EXPECT_EQ(StrInsert(buffer, nullptr), nullptr);
    EXPECT_EQ(StrSetN(nullptr, 'x', 1), nullptr);
    EXPECT_EQ(StrSetN(buffer, 'x', -1), nullptr);
    EXPECT_EQ(StrCpyXChr(nullptr, "x", ' '), nullptr);
    EXPECT_EQ(StrCpyXChr(buffer, nullptr, ' '), nullptr);
    EXPECT_STREQ(buffer, "abc") << "no failing call wrote into the buffer";
}

struct Line {
    int level;
    std::string text;
};

// Lets lines of every level through, so these tests need no instance handle for the filter.
int32_t acceptAll(uintptr_t, int32_t, uintptr_t, uintptr_t) {
    return 1;
}
int32_t capture(uintptr_t user, int32_t level, const char* text, uintptr_t, uintptr_t) {
    reinterpret_cast<std::vector<Line>*>(user)->push_back({level, text});
    return 0;
}

// Shows the low 32 bits of the address, the form in which the log prints pointers.
std::string hex8(const void* p) {
    char s[16];
    std::snprintf(s, sizeof s, "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)));
    return s;
}

// StrDup and StrDupFree go through the heap manager, which logs with their own source name.
class StrDupTest : public ::testing::Test {
  protected:
    // The callback is registered on the default instance without a TraceInit, and it is given the
    // address of lines, which must therefore outlive the tracing.
    void SetUp() override {
        writeFile(dir.file("trace.ini"), "[TRACE]\nLevel=9\n");
        TraceSetCallback(nullptr, reinterpret_cast<uintptr_t>(&lines), acceptAll, capture, 0, 0);
    }
    // TraceInit is called just to obtain a handle. Repeating TraceTerm until it fails ends tracing
    // while lines still exists.
    void TearDown() override {
        HTRACE d = TraceInit(TRACE_VERSION, this);
        while (TraceTerm(d) == 0) {
        }
    }
    TempDir dir;
    // Declared after dir because its path comes from dir, which must be constructed first.
    ScopedEnv traceSettings{"SEGJOIN_TRACE_INI", dir.file("trace.ini")};
    std::vector<Line> lines;
};

TEST_F(StrDupTest, copyComesFromTheHeapManagerAndGoesBackToIt) {
    const char text[] = "hello";
    char* copy = StrDup(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, text);
    EXPECT_STREQ(copy, "hello");
    void* header = copy - MEM_HEADER_SIZE;
    HMEMHEAP heap;
    std::memcpy(&heap, header, sizeof heap);
    // "hello" takes 5 bytes and its terminator 1, so the block is 6 bytes plus the header, and the
    // log below shows 00000006.
    EXPECT_EQ(MemSize(heap, header), 6 + MEM_HEADER_SIZE);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text,
              "Grellon/STR(137) : MemAllocEx(00000006) : SUCCESS - " + hex8(copy));

    // StrDupFree answers 0 or -1 instead of passing on the pointer result of MemFreeEx. After this
    // call copy serves only as an address and is not read again.
    EXPECT_EQ(StrDupFree(copy), 0);
    EXPECT_EQ(lines.back().text, "Grellon/STR(157) : MemFreeEx(" + hex8(header) + ") : SUCCESS");
    EXPECT_EQ(StrDupFree(copy), -1) << "a second release fails";
    EXPECT_EQ(lines.back().text,
              "Grellon/MemEx(335) : Exception caught in Method MemFreeEx | Data hMem 00000000 "
              "lpBlock " +
                  hex8(header));

    // Empty text still gets a block of its own, which has to be released. Null gives null, and
    // unlike the standard free, releasing null counts as a failure.
    char* empty = StrDup("");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(StrDupFree(empty), 0);
    EXPECT_EQ(StrDup(nullptr), nullptr);
    EXPECT_EQ(StrDupFree(nullptr), -1);
}

} // namespace
