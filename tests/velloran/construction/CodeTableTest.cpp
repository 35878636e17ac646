// The encoder's choice of segment file for each character and the code table, from which the
// alphabet builder makes those files and the decoder prints, must agree: a drift between them
// builds prompts that a TTY prints wrong.
#include "BaudotCode.h"
#include "Encoder.h"

#include <gtest/gtest.h>

#include <set>
#include <strings.h>

namespace {

// The file the encoder sends for one character, after any shift.
std::string segmentFor(char c) {
    short shift = construction::ShiftUndetermined;
    const construction::SegmentSequence seq =
        construction::EncodeTextToSegments(std::string(1, c), shift, [](const std::string&) {});
    return seq.groups.empty() || seq.groups[0].empty() ? "" : seq.groups[0].back();
}

TEST(CodeTable, everyLetterAndFigureIsSentWithTheFileOfItsCode) {
    size_t checked = 0;
    for (const tty::baudot::Code& code : tty::baudot::codes()) {
        if (code.letter != '\0') {
            EXPECT_EQ(strcasecmp(segmentFor(code.letter).c_str(), code.file), 0)
                << "'" << code.letter << "' is sent as " << segmentFor(code.letter);
            ++checked;
        }
        if (code.figureFile) {
            EXPECT_EQ(segmentFor(code.figure), code.figureFile)
                << "'" << code.figure << "' is sent as " << segmentFor(code.figure);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 27u + 25u); // 26 letters and the space; every letter but S has a figure
}

TEST(CodeTable, codesAreFramedAndDistinct) {
    std::set<int> values;
    for (const tty::baudot::Code& code : tty::baudot::codes()) {
        const std::string e = code.elements;
        ASSERT_EQ(e.size(), 8u) << code.file;
        EXPECT_EQ(e.front(), 'S') << code.file;
        EXPECT_EQ(e.substr(6), "MM") << code.file;
        EXPECT_TRUE(values.insert(tty::baudot::valueOf(code)).second) << code.file;
    }
    EXPECT_EQ(tty::baudot::valueOf(tty::baudot::codes()[0]), 3); // A: 11000
    EXPECT_EQ(values.count(tty::baudot::kLetters), 1u);
    EXPECT_EQ(values.count(tty::baudot::kFigures), 1u);
    EXPECT_EQ(values.count(tty::baudot::kSpace), 1u);
    for (int unlisted :
         {tty::baudot::kBlank, tty::baudot::kLineFeed, tty::baudot::kCarriageReturn})
        EXPECT_EQ(values.count(unlisted), 0u) << unlisted;
}

} // namespace
