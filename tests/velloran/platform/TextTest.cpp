#include "Text.h"
#include "TextFile.h"

#include <gtest/gtest.h>

namespace {

struct ReplaceCase {
    std::string text, needle, replacement, expected;
};

class ReplaceNoCaseTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceNoCaseTest, replacesEveryOccurrenceFromTheLeft) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(platform::replaceAllNoCase(c.text, c.needle, c.replacement), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceNoCaseTest,
    ::testing::Values(ReplaceCase{"st louis first", "ST", "SAINT", "SAINT louis firSAINT"},
                      ReplaceCase{"aaaa", "AA", "b", "bb"}, // non-overlapping
                      ReplaceCase{"abc", "", "x", "abc"}, ReplaceCase{"abc", "abcd", "x", "abc"},
                      // Accented letters fold like ASCII ones, and offsets stay right.
                      ReplaceCase{"\xc3\x89"
                                  "cole \xc3\xa9"
                                  "cole",
                                  "\xc3\xa9"
                                  "COLE",
                                  "X", "X X"},
                      ReplaceCase{"caf\xc3\xa9 cafe", "CAFE", "Y", "caf\xc3\xa9 Y"}));

TEST(Text, caseConversionKeepsOneCharacterForOne) {
    EXPECT_EQ(platform::toUpper("hello \xc3\xa9t\xc3\xa9"), "HELLO \xc3\x89T\xc3\x89");
    EXPECT_EQ(platform::toLower("ABC \xc3\x89"), "abc \xc3\xa9");
    EXPECT_EQ(platform::toUpper("\xff"
                                "a"),
              "\xff"
              "A"); // a stray byte stays as it is
    EXPECT_EQ(platform::characters("a\xc3\xa9"
                                   "b")
                  .size(),
              3u);
}

// One rule for every reader of text: overlong forms, surrogates and cut sequences are bytes
// that stand alone, both where text is split into characters and where a file is decoded.
TEST(Text, malformedSequencesAreSingleBytesEverywhere) {
    struct Case {
        const char* bytes;
        size_t characters;
    };
    for (const Case& c : {Case{"\xc0\x80", 2}, Case{"\xed\xa0\x80", 3}, Case{"\xf4\x90\x80\x80", 4},
                          Case{"\xe2\x82", 2}, Case{"\xf0\x9f\x98\x80", 1}}) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(platform::characters(c.bytes).size(), c.characters);
        EXPECT_EQ(platform::toUpper(c.bytes), c.bytes);
        // A file reader takes each lone byte as a Windows-1252 character instead.
        EXPECT_EQ(platform::characters(platform::decodeText(c.bytes)).size(), c.characters);
    }
}

TEST(Text, findAndEqualWithoutRegardToCase) {
    EXPECT_EQ(platform::findNoCase("hello <Silence> x <SILENCE>", "<silence>"), 6u);
    EXPECT_EQ(platform::findNoCase("hello <Silence> x <SILENCE>", "<silence>", 7), 18u);
    EXPECT_TRUE(platform::equalsNoCase(";;;skip;;;", ";;;SKIP;;;"));
    EXPECT_FALSE(platform::equalsNoCase("SKIP", "SKIPS"));
    EXPECT_TRUE(platform::equalsNoCase("\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89"));
}

} // namespace
