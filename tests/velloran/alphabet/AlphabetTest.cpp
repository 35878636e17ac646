#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "TestSupport.h"
#include "frmConstructAlphabet.h"

#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

using namespace testsupport;
using alphabet::frmConstructAlphabet;

namespace {

// The character files and their ITA2 codes (bits 1 to 5, 1 = mark), with the figure file that
// shares each letter's code.
struct Row {
    const char* file;
    const char* code;
    const char* figure;
};
const Row kRows[] = {
    {"a.wav", "11000", "dash.wav"},      {"b.wav", "10011", "question.wav"},
    {"c.wav", "01110", "colon.wav"},     {"d.wav", "10010", "dollar.wav"},
    {"e.wav", "10000", "3.wav"},         {"f.wav", "10110", "exclamation.wav"},
    {"g.wav", "01011", "and.wav"},       {"h.wav", "00101", "pound.wav"},
    {"i.wav", "01100", "8.wav"},         {"j.wav", "11010", "singlequote.wav"},
    {"k.wav", "11110", "leftparen.wav"}, {"l.wav", "01001", "rightparen.wav"},
    {"m.wav", "00111", "period.wav"},    {"n.wav", "00110", "comma.wav"},
    {"o.wav", "00011", "9.wav"},         {"p.wav", "01101", "0.wav"},
    {"q.wav", "11101", "1.wav"},         {"r.wav", "01010", "4.wav"},
    {"s.wav", "10100", nullptr},         {"t.wav", "00001", "5.wav"},
    {"u.wav", "11100", "7.wav"},         {"v.wav", "01111", "semicolon.wav"},
    {"w.wav", "11001", "2.wav"},         {"x.wav", "10111", "slash.wav"},
    {"y.wav", "10101", "6.wav"},         {"z.wav", "10001", "quote.wav"},
    {"space.wav", "00100", nullptr},     {"LTRS.wav", "11111", nullptr},
    {"FIGS.wav", "11011", nullptr},
};

class AlphabetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Start from a folder without a segment set, to see what the build writes.
        for (const Row& r : kRows) {
            fs::remove(dir.path() / r.file);
            if (r.figure)
                fs::remove(dir.path() / r.figure);
        }
        fs::remove(dir.path() / "spacetic.wav");
        fs::remove(dir.path() / "marktic.wav");
    }
    std::set<std::string> listing() {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    std::vector<int> elements(const std::string& code, const std::string& rate) {
        std::vector<int> mark = readWav(dir.file("marktic" + rate + "baud.wav")).samples;
        std::vector<int> space = readWav(dir.file("spacetic" + rate + "baud.wav")).samples;
        std::vector<int> all = space; // start
        for (char bit : code) {
            const std::vector<int>& e = bit == '1' ? mark : space;
            all.insert(all.end(), e.begin(), e.end());
        }
        for (int stop = 0; stop < 2; ++stop)
            all.insert(all.end(), mark.begin(), mark.end());
        return all;
    }

    PrivateProgramFolder dir;
    ScriptedHost host;
};

TEST_F(AlphabetTest, opensWithTheFirstRateChosen) {
    frmConstructAlphabet form(host);
    form.optBaudot45.Value = false;
    form.optBaudot110.Value = true;
    form.Form_Load();
    EXPECT_TRUE(form.optBaudot45.Value);
    EXPECT_FALSE(form.optBaudot110.Value);
    EXPECT_EQ(form.Caption, "Construct Alphabet");
    EXPECT_EQ(form.optBaudot45.Caption, "Baudot - 45.45 baud");
    form.cmdExit_Click();
    EXPECT_EQ(host.formsClosed, std::vector<std::string>{"frmConstructAlphabet"});
}

TEST_F(AlphabetTest, buildWritesEveryCharacterFromItsCodeAndTheFigureCopies) {
    const std::set<std::string> before = listing();
    frmConstructAlphabet form(host);
    form.cmdCreateAlphabet_Click();
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Done."});
    EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_FALSE(form.lastBuildFailed());

    std::set<std::string> added;
    for (const std::string& name : listing())
        if (!before.count(name))
            added.insert(name);
    std::set<std::string> expected = {"spacetic.wav", "marktic.wav"};
    for (const Row& r : kRows) {
        expected.insert(r.file);
        if (r.figure)
            expected.insert(r.figure);
    }
    added.erase("trace.ini");
    EXPECT_EQ(added, expected);
    EXPECT_EQ(expected.size(), 56u);
    // The builder's own list of its character files (the segment set that the encoder's names
    // are checked against) is exactly what it wrote, each file once.
    const std::vector<std::string> listed = alphabet::SegmentFileNames();
    std::set<std::string> characterFiles = expected;
    characterFiles.erase("spacetic.wav");
    characterFiles.erase("marktic.wav");
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), characterFiles);
    EXPECT_EQ(listed.size(), characterFiles.size());

    EXPECT_EQ(readFile(dir.file("spacetic.wav")), readFile(dir.file("spacetic45baud.wav")));
    EXPECT_EQ(readFile(dir.file("marktic.wav")), readFile(dir.file("marktic45baud.wav")));
    for (const Row& r : kRows) {
        EXPECT_EQ(readWav(dir.file(r.file)).samples, elements(r.code, "45")) << r.file;
        if (r.figure) {
            EXPECT_EQ(readFile(dir.file(r.figure)), readFile(dir.file(r.file))) << r.figure;
        }
    }
    // The last command line, FIGS: start, 11011, two stops.
    EXPECT_EQ(form.commandLine(), "segjoin spacetic.wav marktic.wav marktic.wav spacetic.wav "
                                  "marktic.wav marktic.wav marktic.wav marktic.wav FIGS.wav");
}

TEST_F(AlphabetTest, anotherRateReplacesEverything) {
    frmConstructAlphabet form(host);
    form.cmdCreateAlphabet_Click();
    form.optBaudot45.Value = false;
    form.optBaudot110.Value = true;
    form.cmdCreateAlphabet_Click();
    EXPECT_EQ(readFile(dir.file("marktic.wav")), readFile(dir.file("marktic110baud.wav")));
    EXPECT_EQ(readWav(dir.file("q.wav")).samples, elements("11101", "110"));
    EXPECT_EQ(readFile(dir.file("1.wav")), readFile(dir.file("q.wav")));
}

TEST_F(AlphabetTest, missingRateTicIsReportedAndTheWorkingTicKept) {
    frmConstructAlphabet form(host);
    form.cmdCreateAlphabet_Click(); // working pair from 45.45
    host.messages.clear();
    fs::remove(dir.path() / "spacetic75baud.wav");
    form.optBaudot45.Value = false;
    form.optBaudot75.Value = true;
    form.cmdCreateAlphabet_Click();
    std::vector<std::string> texts = host.messageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "(error):53 (File not found) in procedure cmdCreateAlphabet_Click of "
                        "Form frmConstructAlphabet");
    EXPECT_EQ(texts[1], "Done.");
    EXPECT_EQ(readFile(dir.file("spacetic.wav")), readFile(dir.file("spacetic45baud.wav")));
    EXPECT_EQ(readFile(dir.file("marktic.wav")), readFile(dir.file("marktic75baud.wav")));
    EXPECT_TRUE(form.lastBuildFailed());
}

TEST_F(AlphabetTest, failedRunsAreReportedOnceWithTheirCountAndTheFirstFile) {
    // No mark tic at all: the rate's copy fails (its own box), then every run fails.
    fs::remove(dir.path() / "marktic45baud.wav");
    fs::remove(dir.path() / "marktic.wav");
    fs::remove(dir.path() / "a.wav");
    fs::remove(dir.path() / "dash.wav");
    frmConstructAlphabet form(host);
    form.cmdCreateAlphabet_Click();
    EXPECT_EQ(host.messageTexts(),
              (std::vector<std::string>{
                  "(error):53 (File not found) in procedure cmdCreateAlphabet_Click of Form "
                  "frmConstructAlphabet",
                  "(error):1002 (segjoin could not build 29 of the 29 character files, the first "
                  "was a.wav) in procedure cmdCreateAlphabet_Click of Form frmConstructAlphabet",
                  "Done."}));
    EXPECT_TRUE(form.lastBuildFailed());
    // A letter that was not built gives its figure no copy.
    EXPECT_FALSE(fs::exists(dir.path() / "dash.wav"));
    EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
}

TEST_F(AlphabetTest, concatenatorThatCannotStartIsReportedOnce) {
    fs::remove(dir.path() / "segjoin");
    frmConstructAlphabet form(host);
    form.cmdCreateAlphabet_Click();
    EXPECT_EQ(host.messageTexts(),
              (std::vector<std::string>{
                  "(error):1002 (segjoin could not build 29 of the 29 character files, the first "
                  "was a.wav) in procedure cmdCreateAlphabet_Click of Form frmConstructAlphabet",
                  "Done."}));
}

} // namespace
