#include "Module1.h"
#include "TextFile.h"

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::string>;

// The typographic double quotes, as UTF-8.
const std::string L = "\xE2\x80\x9C";
const std::string R = "\xE2\x80\x9D";

struct Case {
    std::string line;
    bool trim;
    Fields fields;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

std::string plainQuotes(std::string line) {
    for (const auto& q : {L, R})
        for (size_t p; (p = line.find(q)) != std::string::npos;)
            line.replace(p, q.size(), "\"");
    return line;
}

class GetTokensTest : public ::testing::TestWithParam<Case> {};

// Every line gives the same fields with typographic and with plain quotes.
TEST_P(GetTokensTest, splitsTheLine) {
    const Case& c = GetParam();
    EXPECT_EQ(Module1::GetTokens(c.line, ",", c.trim), c.fields) << c.line;
    EXPECT_EQ(Module1::GetTokens(plainQuotes(c.line), ",", c.trim), c.fields) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GetTokensTest,
    ::testing::Values(
        // The worked examples.
        Case{"greeting.wav, " + L + "Hello, welcome" + R + ", extra",
             true,
             {"greeting.wav", "Hello, welcome", "extra"}},
        Case{"greeting.wav, " + L + "Hello, welcome" + R + ", extra",
             false,
             {"greeting.wav", " Hello, welcome", " extra"}},
        Case{L + "a, b, c" + R + ", " + L + "d, e" + R, true, {"a, b, c", "d, e"}},
        Case{"a,,b,", false, {"a", "", "b", ""}},
        // Quotes that open no section, and a doubled quote inside one.
        Case{"a," + L + "b,c", false, {"a", "b", "c"}}, Case{"ab\"cd,e", false, {"abcd", "e"}},
        Case{"\"say \"\"hi\"\", ok\",x", false, {"say hi, ok", "x"}},
        Case{"x,\"\",y", false, {"x", "", "y"}}, Case{"\"p,q\"r\"s,t\"", false, {"p,qrs,t"}},
        // Nothing left to split.
        Case{"", true, {}}, Case{"\"\"", false, {}}, Case{"   ", true, {""}},
        Case{",", true, {"", ""}},
        // The marker text counts as a delimiter outside quotes and becomes one inside.
        Case{"a#@#b", false, {"a", "b"}}, Case{"\"a#@#b\",c", false, {"a,b", "c"}},
        // Only the space character is trimmed.
        Case{" \ta\t ,  b  ", true, {"\ta\t", "b"}}, Case{" a ,b ", false, {" a ", "b "}}));

TEST(GetTokens, matchesTheDelimiterWithoutRegardToCase) {
    EXPECT_EQ(Module1::GetTokens("1x2X3", "x", true), (Fields{"1", "2", "3"}));
    // Inside quotes the delimiter comes back as given.
    EXPECT_EQ(Module1::GetTokens("\"1X2\"x3", "x", true), (Fields{"1x2", "3"}));
    // A delimiter longer than the marker moves the closing quote on with each restored one.
    EXPECT_EQ(Module1::GetTokens("\"a<SEP>b<sep>c\"<Sep>d", "<sep>", false),
              (Fields{"a<sep>b<sep>c", "d"}));
}

TEST(GetTokens, takesCurlyQuotesAsDecodedFromWindows1252) {
    const std::string line = platform::decodeText("\x93"
                                                  "Fire, Police\x94, EMERGENCY");
    EXPECT_EQ(Module1::GetTokens(line, ",", true), (Fields{"Fire, Police", "EMERGENCY"}));
}

TEST(GetTokens, handlesLinesLongerThan32767Characters) {
    const std::string inner(20000, 'a');
    // A quoted section that starts before and ends after the 32,767th character.
    const std::string line = "x,\"" + inner + "," + inner + "\"," + std::string(40000, 'b') + ",";
    Fields fields = Module1::GetTokens(line, ",", false);
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0], "x");
    EXPECT_EQ(fields[1], inner + "," + inner);
    EXPECT_EQ(fields[2], std::string(40000, 'b'));
    EXPECT_EQ(fields[3], "");
}

} // namespace
