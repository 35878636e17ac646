/*
 * Checks which file names count as the program's own, which of them are seeded, and that the table
 * behind both is consistent. The parameterized test feeds single names to isProgramFileName, with
 * near misses that must be refused. The other two tests read the lists themselves, so a new table
 * entry can change the totals expected here.
 */
#include "ProgramFiles.h"
#include "WorkingFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using platform::FileRole;
using platform::isProgramFileName;

struct NameCase {
    const char* name;
    // True when the name must be recognised as the program's, false when it must be left to the
    // user.
    bool own;
};

class ProgramFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProgramFileNameTest, namesAreMatchedCaseBlindAndPatternsByTheirStar) {
    EXPECT_EQ(isProgramFileName(GetParam().name), GetParam().own) << GetParam().name;
}

// The near misses pin down both ends of a pattern. MultiWAVChunk1.wa lacks the last letter and
// xvelloran_fr.dll has one letter too many in front, so a match on only part of a name would fail
// here.
INSTANTIATE_TEST_SUITE_P(
    Names, ProgramFileNameTest,
    ::testing::Values(NameCase{"segjoin", true}, NameCase{"VELLORAN", true},
                      NameCase{"libgrellon.so", true}, NameCase{"libvelloran_window.so", true},
                      NameCase{"velloran.htm", true}, NameCase{"Dictionary.TXT", true},
                      NameCase{"charreplacement.txt", true}, NameCase{"E.WAV", true},
                      NameCase{"ltrs.wav", true}, NameCase{"BlankChar.wav", true},
                      NameCase{"marktic110baud.wav", true}, NameCase{"velloran-logo.png", true},
                      NameCase{"velloran.portable", true}, NameCase{".velloran-seeded", true},
                      NameCase{"csvpromptconstruction.log", true},
                      NameCase{"VantorPromptConstruction.log", true},
                      NameCase{"MultiWAVChunk1.wav", true}, NameCase{"multiwavchunk124.WAV", true},
                      NameCase{"velloran_fr.dll", true}, NameCase{"velloran_de.so", true},
                      // Near misses stay the user's.
                      NameCase{"hello.wav", false}, NameCase{"ee.wav", false},
                      NameCase{"e.wav.bak", false}, NameCase{"segjoin2", false},
                      NameCase{"MultiWAVChunk1.wa", false}, NameCase{"xvelloran_fr.dll", false},
                      NameCase{"velloran.html", false}, NameCase{"", false}));

TEST(ProgramFilesTest, theSeededFilesAreTheTablesAndTheWholeSegmentSetOnce) {
    const std::vector<std::string>& seeded = platform::seededFileNames();
    // The set drops duplicates, so equal sizes prove that no name is seeded twice.
    const std::set<std::string> unique(seeded.begin(), seeded.end());
    EXPECT_EQ(unique.size(), seeded.size());
    // 54 characters, the blank and two silences, ten tics, two tables.
    EXPECT_EQ(seeded.size(), 69u);
    // Lookup in the set is exact, unlike isProgramFileName, so these must be spelled with the
    // capitals that the list uses.
    for (const char* name : {"dictionary.txt", "CharReplacement.txt", "a.wav", "quote.wav",
                             "BlankChar.wav", "spacetic.wav", "marktic110baud.wav"})
        EXPECT_TRUE(unique.count(name)) << name;
    // Being the program's own is not enough to be seeded: these four are accepted by the name test
    // above but must stay out of this list.
    for (const char* name : {"segjoin", "velloran.htm", ".velloran-seeded", "velloran.portable"})
        EXPECT_FALSE(unique.count(name)) << name;
    EXPECT_EQ(platform::programFileNames({FileRole::Segment}).size(), 54u);
}

TEST(ProgramFilesTest, everyListedNameIsAProgramFileAndHasOneRole) {
    std::set<std::string> names;
    for (const platform::ProgramFile& file : platform::programFiles()) {
        // An entry with a star is a pattern and not a real file name, so it need not match itself.
        EXPECT_TRUE(isProgramFileName(file.name) || file.name.find('*') != std::string::npos)
            << file.name;
        EXPECT_TRUE(names.insert(file.name).second) << file.name << " is listed twice";
    }
    // Without a lower bound an empty table would pass, since the loop would check nothing.
    EXPECT_GT(names.size(), 80u);
}

} // namespace
