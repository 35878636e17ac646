/*
 * Checks how typed text becomes the list of segment files that a prompt is joined from. A text
 * goes through PrepareInputText and then EncodeTextToSegments, which carries the shift state in a
 * variable of the caller, hands diagnostics to a callback and returns the sequence. The table
 * compares the flat list of names; the later tests look at the groups, the text kept after the
 * silence markers are taken out, and the record of sent and dropped characters. Some of them pass
 * text in without preparing it, to show what the encoder does by itself.
 */
#include "Encoder.h"

#include <gtest/gtest.h>

using namespace construction;

namespace {

using Names = std::vector<std::string>;

struct EncodeCase {
    const char* name;
    std::string typed;
    // Compared with case: LTRS.wav is the shift in front of a character, LTRS.WAV the one that
    // closes a text ending outside letters. An empty text, or one of silence markers alone, gets
    // no closing shift.
    Names sequence;
    std::vector<std::string> diagnostics;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<EncodeCase> encodeCases() {
    const std::string star = "    '*' character not supported by Boudot protocol!  Skipped.";
    const std::string at = "    '@' character not supported by Boudot protocol!  Skipped.";
    return {
        {"HiFive",
         "Hi 5",
         {"smallsilence.wav", "LTRS.wav", "h.wav", "i.wav", "space.wav", "FIGS.WAV", "5.wav",
          "LTRS.WAV"},
         {}},
        {"SpaceReturnsToLetters",
         "12 34",
         {"smallsilence.wav", "FIGS.WAV", "1.wav", "2.wav", "LTRS.wav", "space.wav", "FIGS.WAV",
          "3.wav", "4.wav", "LTRS.WAV"},
         {}},
        {"BlankForcesShiftAgain",
         "A~A",
         {"smallsilence.wav", "LTRS.wav", "a.wav", "BlankChar.wav", "LTRS.wav", "a.wav"},
         {}},
        {"UnsupportedKeepsItsShift",
         "A*B",
         {"smallsilence.wav", "LTRS.wav", "a.wav", "FIGS.WAV", "LTRS.wav", "b.wav"},
         {star}},
        {"SilenceGoesToTheEnd",
         "Hello<silence>",
         {"smallsilence.wav", "LTRS.wav", "h.wav", "e.wav", "l.wav", "l.wav", "o.wav",
          "silence.wav"},
         {}},
        {"OnlySilence", "<silence>", {"smallsilence.wav", "silence.wav"}, {}},
        {"SilencesAfterClosingShift",
         "<SILENCE>1<Silence>2<sIlEnCe>",
         {"smallsilence.wav", "FIGS.WAV", "1.wav", "2.wav", "LTRS.WAV", "silence.wav",
          "silence.wav", "silence.wav"},
         {}},
        {"EndsWithBlank",
         "A~",
         {"smallsilence.wav", "LTRS.wav", "a.wav", "BlankChar.wav", "LTRS.WAV"},
         {}},
        {"EndsWithSpace", "A ", {"smallsilence.wav", "LTRS.wav", "a.wav", "space.wav"}, {}},
        {"EndsWithUnsupported",
         "A@",
         {"smallsilence.wav", "LTRS.wav", "a.wav", "FIGS.WAV", "LTRS.WAV"},
         {at}},
        {"TwoUnsupportedOneShift",
         "**",
         {"smallsilence.wav", "FIGS.WAV", "LTRS.WAV"},
         {star, star}},
        {"LineBreakBecomesSpace",
         "5\r\nA",
         {"smallsilence.wav", "FIGS.WAV", "5.wav", "LTRS.wav", "space.wav", "a.wav"},
         {}},
        {"LoneLineFeedIsUnknown",
         "A\nB",
         {"smallsilence.wav", "LTRS.wav", "a.wav", "FIGS.WAV", "LTRS.wav", "b.wav"},
         {"(error) unknown character encountered:\n"}},
        {"LetterOutsideAToZIsUnknown",
         "\xc3\xa9",
         {"smallsilence.wav", "FIGS.WAV", "LTRS.WAV"},
         {"(error) unknown character encountered:\xc3\x89"}},
        {"DottedCapitalIIsUnknown",
         "\xc4\xb0",
         {"smallsilence.wav", "FIGS.WAV", "LTRS.WAV"},
         {"(error) unknown character encountered:\xc4\xb0"}},
        {"KelvinSignIsUnknown",
         "A\xe2\x84\xaa",
         {"smallsilence.wav", "LTRS.wav", "a.wav", "FIGS.WAV", "LTRS.WAV"},
         {"(error) unknown character encountered:\xe2\x84\xaa"}},
        {"EveryPunctuationSegment",
         ",?:.'\"#$-()!&;/",
         {"smallsilence.wav", "FIGS.WAV", "comma.wav", "question.wav", "colon.wav", "period.wav",
          "singlequote.wav", "quote.wav", "pound.wav", "dollar.wav", "dash.wav", "leftparen.wav",
          "rightparen.wav", "exclamation.wav", "and.wav", "semicolon.wav", "slash.wav", "LTRS.WAV"},
         {}},
        {"Empty", "", {"smallsilence.wav"}, {}},
    };
}

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, typedTextGivesItsSegments) {
    const EncodeCase& c = GetParam();
    short shift = ShiftUndetermined;
    std::vector<std::string> diag;
    // Preparation comes first, which is why a small e with an acute accent is reported with the
    // bytes of its capital, and why the CR LF pair in "5\r\nA" is met as one space.
    SegmentSequence seq = EncodeTextToSegments(
        PrepareInputText(c.typed), shift, [&](const std::string& line) { diag.push_back(line); });
    EXPECT_EQ(seq.names(), c.sequence);
    EXPECT_EQ(diag, c.diagnostics);
}

INSTANTIATE_TEST_SUITE_P(Examples, EncodeTest, ::testing::ValuesIn(encodeCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Encoder, groupsHoldShiftThenCharacterAndEmptyGroupsCount) {
    short shift = ShiftUndetermined;
    SegmentSequence seq = EncodeTextToSegments("HI 5%", shift, [](const std::string&) {});
    std::vector<CharacterGroup> expected = {
        {"LTRS.wav", "h.wav"}, {"i.wav"}, {"space.wav"}, {"FIGS.WAV", "5.wav"}, {}};
    EXPECT_EQ(seq.groups, expected);
    // The state after the last character; the shift that closes a sequence is not counted in it.
    EXPECT_EQ(shift, ShiftFigures);
    EXPECT_EQ(seq.encodedText, "HI 5%");
}

TEST(Encoder, lowerCaseFromTranslationEncodesLikeUpperCase) {
    short shift = ShiftUndetermined;
    SegmentSequence seq = EncodeTextToSegments(" ab<silence>", shift, [](const std::string&) {});
    // A space met before any shift is known still gets LTRS.wav in front. The marker is found in
    // lower case too.
    EXPECT_EQ(seq.names(), (Names{"smallsilence.wav", "LTRS.wav", "space.wav", "a.wav", "b.wav",
                                  "silence.wav"}));
    EXPECT_EQ(seq.encodedText, " ab");
}

TEST(Encoder, prepareUpperCasesAndJoinsLines) {
    // Only the CR LF pair turns into a space; a CR or LF alone stays.
    EXPECT_EQ(PrepareInputText("ab\r\ncd\re\nf"), "AB CD\rE\nF");
}

TEST(Encoder, markerSearchGoesOnAfterFirstCharacterOfMatch) {
    // Overlapping markers cannot exist, so each marker counts once; the text between stays.
    short shift = ShiftUndetermined;
    SegmentSequence seq =
        EncodeTextToSegments("<SILENCE><SILENCE>X", shift, [](const std::string&) {});
    EXPECT_EQ(seq.names(),
              (Names{"smallsilence.wav", "LTRS.wav", "x.wav", "silence.wav", "silence.wav"}));
}

// What a TTY prints from the sequence and what was dropped: what a prompt is read back against.
TEST(Encoder, sentTextKeepsWhatPrintsAndUnsentListsEveryDroppedCharacter) {
    struct Case {
        std::string text;
        std::string sent;
        std::vector<std::string> unsent;
    };
    // The dropped characters are listed whole, not byte by byte, and as given, since this text is
    // not prepared: the accented letter stays small while the sent text is in capitals.
    const Case cases[] = {
        {" Hi 5", " HI 5", {}},
        // The blank and the silences go out but print nothing.
        {"A~B<silence>", "AB", {}},
        {",?:.'\"#$-()!&;/", ",?:.'\"#$-()!&;/", {}},
        // Unsupported and unknown characters alike, each time they occur, in order.
        {"Caf\u00e9 \u20ac5*\u00e9\tx", "CAF 5X", {"\u00e9", "\u20ac", "*", "\u00e9", "\t"}},
        {"\u4e2d\r\n", "", {"\u4e2d", "\r", "\n"}},
    };
    for (const Case& c : cases) {
        short shift = ShiftUndetermined;
        const SegmentSequence seq = EncodeTextToSegments(c.text, shift, [](const std::string&) {});
        EXPECT_EQ(seq.sentText, c.sent) << c.text;
        EXPECT_EQ(seq.unsent, c.unsent) << c.text;
    }
}

} // namespace
