/*
 * Checks the comparison of a finished prompt with the text it should carry. The first tests cover
 * the text helpers; the fixture then builds real WAV files through the form and passes them to
 * ReadBackReport, which returns nothing on a match and otherwise one line for the log.
 */
#include "ReadBack.h"
#include "ScriptedHost.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace construction;

namespace {

TEST(ReadBack, notSentListsEachCharacterOnceInOrderOfFirstAppearance) {
    // Six entries shrink to four: the second capital E and the second asterisk are left out.
    EXPECT_EQ(NotSentLine({"\u00c9", "\u2019", "\u00c9", "*", "\u2013", "*"}),
              "    (error) Not sent: \u00c9 \u2019 * \u2013");
    EXPECT_EQ(NotSentLine({"\t"}), "    (error) Not sent: \t");
}

TEST(ReadBack, comparableTextIgnoresCaseAndHowBlanksAndLineEndsAreWritten) {
    struct Case {
        std::string text, comparable;
    };
    const Case cases[] = {
        {" HI 5", "HI 5"}, {"Hi\n5\n", "HI 5"},        {"A \r\n\tB  C", "A B C"},
        {"   ", ""},       {"CALL 911!", "CALL 911!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComparableText(c.text), c.comparable) << c.text;
    // Blanks inside the text still count.
    EXPECT_NE(ComparableText("AB"), ComparableText("A B"));
}

// Prompts built by the construction at the installed 45.45-baud alphabet.
class ReadBackFileTest : public ::testing::Test {
  protected:
    // The form is loaded before its fields are set, and the click does the build. With the
    // translation item unchecked, the tests expect the typed text back.
    std::string build(const std::string& text) {
        frmMain form(host);
        form.Form_Load();
        const std::string out = dir.file("out.wav");
        form.txtOutputFileName.Text = out;
        form.txtInputText.Text = text;
        form.mnuApplyTranslationTable.Checked = false;
        form.cmdConstructWavFromString_Click();
        // Not an ASSERT: those return without a value, which a function returning a string cannot
        // do. A failed build therefore still hands back its path.
        EXPECT_TRUE(form.lastOutcome().built);
        return out;
    }
    PrivateProgramFolder dir;
    ScriptedHost host;
};

TEST_F(ReadBackFileTest, aPromptReadsBackAtItsOwnRateAndNotAtTheOther) {
    const std::string out = build("Call 555-1234, ext. 7 (after 5 PM)");
    // The leading space does not count, as blanks at the ends are not compared.
    EXPECT_EQ(ReadBackReport({out, " CALL 555-1234, EXT. 7 (AFTER 5 PM)", 45.45}), std::nullopt);
    // One character off is a mismatch, and the line says what a TTY reads.
    EXPECT_EQ(ReadBackReport({out, "CALL 555-1234, EXT. 8 (AFTER 5 PM)", 45.45}),
              "    (error) A TTY reads: CALL 555-1234, EXT. 7 (AFTER 5 PM)");
    // Built from a set at another rate than the site's: garbage, whatever the decoder makes of
    // it at the site's rate.
    EXPECT_EQ(ReadBackReport({out, "CALL 555-1234, EXT. 7 (AFTER 5 PM)", 50, 45.45}),
              "    (error) A TTY reads: garbage (the prompt is at 45.45 baud, the site's TTYs use "
              "50 baud)");
    EXPECT_EQ(ReadBackReport({out, "CALL 555-1234, EXT. 7 (AFTER 5 PM)", 45.45, 45.45}),
              std::nullopt);
}

TEST_F(ReadBackFileTest, aPromptWithoutCharactersReadsAsNothing) {
    // The marker adds only silence, so there is no character to decode.
    const std::string out = build("<silence>");
    EXPECT_EQ(ReadBackReport({out, "", 45.45}), std::nullopt);
    EXPECT_EQ(ReadBackReport({out, "A", 45.45}), "    (error) A TTY reads: (nothing)");
}

TEST_F(ReadBackFileTest, aFileThatCannotBeReadIsNamed) {
    const std::string missing = dir.file("missing.wav");
    const std::optional<std::string> report = ReadBackReport({missing, "A", 45.45});
    ASSERT_TRUE(report);
    // rfind from position 0 matches only at the start; the reason after the prefix is left open.
    EXPECT_EQ(report->rfind("    (error) The prompt could not be read back: ", 0), 0u) << *report;
    EXPECT_NE(report->find(missing), std::string::npos) << *report;
}

} // namespace
