/*
 * Feeds small tables and texts through the dictionary filter and the character replacement filter
 * and compares the outcome. Both work through the entries in table order on the text as rewritten
 * so far, and give upper case; they differ in how keys match and in which special values they
 * know. The table cases count the errors reported through the callback, which must stay at zero.
 * The last tests try sizes past 32767 and a Translation that has loaded nothing yet.
 */
#include "ScriptedHost.h"
#include "Translation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using translation::charReplacementFilter;
using translation::dictionaryFilter;
using translation::kSkipMarker;

struct FilterCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries; // key, value in table order
    std::string text;
    std::string expected;
};

std::vector<std::string> keysOf(const FilterCase& c) {
    std::vector<std::string> keys;
    for (const auto& e : c.entries)
        keys.push_back(e.first);
    return keys;
}

std::vector<std::string> valuesOf(const FilterCase& c) {
    std::vector<std::string> values;
    for (const auto& e : c.entries)
        values.push_back(e.second);
    return values;
}

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
// of the raw bytes of the struct.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

// Becomes the last part of the test's name, so case names must be unique within their list and use
// just letters, digits and underscores.
std::string caseName(const testing::TestParamInfo<FilterCase>& info) {
    return info.param.name;
}

// The main window puts one space in front of the text; values are upper case, as loaded.
const FilterCase kDictionaryCases[] = {
    {"EmptyDictionaryUpperCases", {}, " hello", " HELLO"},
    {"WordBeforePeriod", {{"DR", "DOCTOR"}}, " DR. SMITH", " DOCTOR. SMITH"},
    {"WordBeforeCommaAndQuestionMark",
     {{"DR", "DOCTOR"}},
     " DR SMITH, DR?",
     " DOCTOR SMITH, DOCTOR?"},
    {"OtherMarkAndLongerWordDoNotMatch", {{"DR", "DOCTOR"}}, " DR! ADDRESS", " DR! ADDRESS"},
    {"PhraseMatchesInsideWords", {{"VOICE MAIL", "VMAIL"}}, " MY VOICE MAILBOX", " MY VMAILBOX"},
    {"SkipMatchesSubstring", {{"TEST", "<SKIP>"}}, " CONTEST RESULTS", kSkipMarker},
    {"RemoveMatchesSubstring", {{"PLEASE", "<REMOVE>"}}, " PLEASED TO MEET", " D TO MEET"},
    {"SpaceValue", {{"-", "<SPACE>"}}, " A-B", " A B"},
    {"EntriesSeeEarlierResults", {{"A", "B"}, {"B", "C"}}, " A", " C"},
    {"SpecialValuesTestTheInputText", {{"FOO", "BAR"}, {"BAR", "<SKIP>"}}, " FOO", " BAR"},
    {"RunsOfSpacesKept", {{"X", "Y"}}, "  X  X", "  Y  Y"},
    {"OneSpaceKeyIsAPhrase", {{" ", "_"}}, " A B", "_A_B"},
    {"SpecialValuesIgnoreCase", {{"TEST", "<skip>"}}, " CONTEST", kSkipMarker},
    {"LowerCaseTextMatchesKeys", {{"DR", "DOCTOR"}}, " dr. smith", " DOCTOR. SMITH"},
};

class DictionaryFilterTest : public testing::TestWithParam<FilterCase> {};

// A key without a space has to be a whole word, ended by a space, a period, a comma, a question
// mark or the end of the text; a key with a space, or one with a special value, also matches
// inside words. Whether a special value applies depends on the text as it came in: FOO turns into
// BAR, yet the later entry BAR with <SKIP> leaves it alone.
TEST_P(DictionaryFilterTest, rewritesTheTextAsTheEntriesSay) {
    const FilterCase& c = GetParam();
    int failures = 0;
    EXPECT_EQ(dictionaryFilter(keysOf(c), valuesOf(c), c.text,
                               [&](const platform::RuntimeError&) { ++failures; }),
              c.expected);
    EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DictionaryFilterTest, testing::ValuesIn(kDictionaryCases),
                         caseName);

const FilterCase kCharReplacementCases[] = {
    {"EmptyTableUpperCases", {}, " tom", " TOM"},
    {"ValueKeepsItsLeadingSpace", {{"&", " AND"}}, " TOM & JERRY", " TOM  AND JERRY"},
    {"RemoveValue", {{"#", "<REMOVE>"}}, " ROOM #5", " ROOM 5"},
    {"RemoveWithLeadingSpaceIsOrdinary", {{"#", " <REMOVE>"}}, " ROOM #5", " ROOM  <REMOVE>5"},
    {"SpaceValue", {{"_", "<SPACE>"}}, " A_B", " A B"},
    {"EntriesRewriteEarlierResults", {{"A", "B"}, {"B", "C"}}, " AB", " CC"},
    {"KeysMatchInsideWords", {{"ST", "SAINT"}}, " ST LOUIS FIRST", " SAINT LOUIS FIRSAINT"},
    {"SkipIsAnOrdinaryValue", {{"%", "<SKIP>"}}, " 50%", " 50<SKIP>"},
    {"SpecialValuesIgnoreCase", {{"#", "<remove>"}}, " ROOM #5", " ROOM 5"},
    {"SkipMarkerGetsNoSpecialTreatment", {{";", "<REMOVE>"}}, ";;;SKIP;;;", "SKIP"},
    {"SpaceOnlyWhenKeyInInputText", {{"A", "B"}, {"B", "<SPACE>"}}, " A", " B"},
};

class CharReplacementFilterTest : public testing::TestWithParam<FilterCase> {};

// Keys match anywhere here, so FIRST becomes FIRSAINT. In " TOM & JERRY" the space before the sign
// stays and the value brings its own, which gives two spaces before AND. A leading space also
// makes " <REMOVE>" plain text, and <SPACE> looks at the incoming text just as the dictionary's
// special values do.
TEST_P(CharReplacementFilterTest, rewritesTheTextAsTheEntriesSay) {
    const FilterCase& c = GetParam();
    int failures = 0;
    EXPECT_EQ(charReplacementFilter(keysOf(c), valuesOf(c), c.text,
                                    [&](const platform::RuntimeError&) { ++failures; }),
              c.expected);
    EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CharReplacementFilterTest, testing::ValuesIn(kCharReplacementCases),
                         caseName);

// Tables and texts beyond what a 16-bit counter reaches are handled whole.
TEST(FilterLimits, shouldHandleMoreThan32767EntriesAndWords) {
    constexpr int kMany = 40000;
    // Keys of one width, so that none is a part of another.
    auto numbered = [](char prefix, int i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%c%05d", prefix, i);
        return std::string(buf);
    };
    std::vector<std::string> keys, values;
    for (int i = 0; i < kMany; ++i) {
        keys.push_back(numbered('K', i));
        values.push_back(numbered('V', i));
    }
    EXPECT_EQ(dictionaryFilter(keys, values, " K39999 K32768"), " V39999 V32768");
    EXPECT_EQ(charReplacementFilter(keys, values, " K39999"), " V39999");

    std::string text, expected;
    for (int i = 0; i < kMany; ++i) {
        text += " A";
        expected += " B";
    }
    // The last word ends in a period, so the end of the long text goes through the punctuation
    // match as well.
    EXPECT_EQ(dictionaryFilter({"A"}, {"B"}, text + " A."), expected + " B.");
}

// Before any dictionary was found the tables are absent: the filters only change the case.
TEST(AbsentTables, shouldOnlyUpperCaseTheText) {
    testsupport::ScriptedHost host;
    translation::Translation t(host);
    // Absent is not the same as empty: a table that was loaded without entries has a value.
    ASSERT_FALSE(t.DictionaryKeys().has_value());
    ASSERT_FALSE(t.CharReplacementKeys().has_value());
    EXPECT_EQ(t.FilterDictionary(" vm & <skip> #5"), " VM & <SKIP> #5");
    EXPECT_EQ(t.FilterCharReplacement(" vm & <skip> #5"), " VM & <SKIP> #5");
    EXPECT_TRUE(host.messages.empty());
}

} // namespace
