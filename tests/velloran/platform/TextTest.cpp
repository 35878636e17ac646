#include "Text.h"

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

TEST(Text, findAndEqualWithoutRegardToCase) {
    EXPECT_EQ(platform::findNoCase("hello <Silence> x <SILENCE>", "<silence>"), 6u);
    EXPECT_EQ(platform::findNoCase("hello <Silence> x <SILENCE>", "<silence>", 7), 18u);
    EXPECT_TRUE(platform::equalsNoCase(";;;skip;;;", ";;;SKIP;;;"));
    EXPECT_FALSE(platform::equalsNoCase("SKIP", "SKIPS"));
    EXPECT_TRUE(platform::equalsNoCase("\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89"));
}

} // namespace
