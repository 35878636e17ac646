// The generated tic files, joined by hand into Baudot characters behind the lead-in, must
// read back through the TTY decoder, which knows nothing of the segment set.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace testsupport;

namespace {

// ITA2 codes, bit 1 first, 1 = mark.
const std::map<std::string, std::string> kCodes = {
    {"LTRS", "11111"}, {"FIGS", "11011"}, {"SPACE", "00100"}, {"H", "00101"}, {"I", "01100"},
    {"T", "00001"},    {"Y", "10101"},    {"5", "00001"},     {"7", "11100"}};

struct DecodeCase {
    const char* rateName; // as in the tic file names
    const char* rate;     // as the decoder takes it
};

class TicDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TicDecodeTest, handJoinedCharactersDecode) {
    const DecodeCase& c = GetParam();
    const std::string bin = binDir() + "/";
    const std::string mark = bin + "marktic" + c.rateName + "baud.wav";
    const std::string space = bin + "spacetic" + c.rateName + "baud.wav";

    TempDir dir;
    std::vector<std::string> args = {bin + "segjoin", bin + "smallsilence.wav"};
    for (const char* ch :
         {"LTRS", "H", "I", "SPACE", "T", "T", "Y", "SPACE", "FIGS", "5", "7", "LTRS"}) {
        args.push_back(space); // start
        for (char bit : kCodes.at(ch))
            args.push_back(bit == '1' ? mark : space);
        args.push_back(mark); // two stop elements
        args.push_back(mark);
    }
    args.push_back(dir.file("out.wav"));
    RunResult r = run(args, {{"SEGJOIN_TRACE_INI", dir.file("trace.ini")}});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(decodeTty(dir.file("out.wav"), c.rate), "HI TTY 57");
}

INSTANTIATE_TEST_SUITE_P(Rates, TicDecodeTest,
                         ::testing::Values(DecodeCase{"45", "45.45"}, DecodeCase{"50", "50"},
                                           DecodeCase{"75", "75"}, DecodeCase{"110", "110"}),
                         [](const auto& p) { return std::string("baud") + p.param.rateName; });

TEST(GeneratedData, filesHaveTheDocumentedShape) {
    struct Expect {
        const char* name;
        size_t samples;
    };
    for (Expect e : {Expect{"marktic45baud.wav", 176}, Expect{"spacetic45baud.wav", 176},
                     Expect{"marktic50baud.wav", 160}, Expect{"marktic75baud.wav", 107},
                     Expect{"spacetic110baud.wav", 73}, Expect{"BlankChar.wav", 8 * 176},
                     Expect{"silence.wav", 8000}}) {
        WavData d = readWav(binDir() + "/" + e.name);
        EXPECT_EQ(d.samples.size(), e.samples) << e.name;
        EXPECT_EQ(d.sampleRate, 8000) << e.name;
        EXPECT_EQ(d.format, 0x010002) << e.name; // WAV, 16-bit PCM
        int peak = 0;
        for (int s : d.samples)
            peak = std::max(peak, std::abs(s >> 16));
        // About -17 dBFS for tones (4630 of 32767), nothing at all for the silence.
        EXPECT_EQ(peak == 0, std::string(e.name) == "silence.wav") << e.name;
        EXPECT_LE(peak, 4700) << e.name;
    }
}

} // namespace
