// The decoder on TTY audio made here from hand-written ITA2 codes: every rate, both shifts,
// the line ends and blanks, stop lengths, levels, noise and the edges of a file.
#include "Listen.h"
#include "TtySignal.h"

#include <gtest/gtest.h>

namespace {

using ttysignal::Shape;

struct RateCase {
    double rate;
    const char* text;
};

class DecodeAtRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(DecodeAtRate, readsMixedLettersAndFiguresAtTheGivenRateAndFindsTheRateItself) {
    const RateCase& c = GetParam();
    Shape shape;
    shape.rate = c.rate;
    const std::vector<std::string> codes = ttysignal::codesFor(c.text);
    const std::vector<float> samples = ttysignal::synthesize(codes, shape);

    // The rate is the first decode option, so the braces fix it; the call below leaves it out and
    // the decoder has to find it from the audio.
    const listen::Decoded given = listen::decode(samples, {c.rate});
    EXPECT_EQ(given.text, c.text);
    EXPECT_EQ(given.characters, codes.size()); // the shifts are counted too
    const listen::Decoded found = listen::decode(samples);
    EXPECT_EQ(found.text, c.text);
    // An exact comparison works because the decoder reports one of its known rates and not a
    // measured estimate.
    EXPECT_EQ(found.rate, c.rate);
}

// The cases are named by index because a rate such as 45.45 contains a dot, which is not allowed
// in a test name.
INSTANTIATE_TEST_SUITE_P(
    Rates, DecodeAtRate,
    ::testing::Values(RateCase{45.45, "CALL 911, ROOM 4-B (2ND FLOOR)?"},
                      RateCase{50, "PAY $5/7; \"OK\" SAID J. O'NEIL!"},
                      RateCase{75, "EXT. 2468: PRESS 1 OR 0"},
                      RateCase{110, "THE QUICK BROWN FOX JUMPS OVER 13 LAZY DOGS."}),
    [](const auto& p) { return "index" + std::to_string(p.index); });

TEST(Decode, printsLineEndsOnceForEachLineAndNothingForBlanksBellsAndShifts) {
    using namespace ttysignal;
    struct Case {
        std::vector<std::string> codes;
        std::string text;
    };
    const std::string a = ita2().at('A').bits, b = ita2().at('B').bits;
    // A CR ends the line at once, and an LF prints a line end unless it follows a CR with nothing
    // printed between them. So CR CR LF gives two line ends, and LF CR also gives two, because the
    // CR does not look back.
    const Case cases[] = {
        {{a, kCr, kLf, b}, "A\nB"},                       // CR LF: one line end
        {{a, kCr, kLtrs, kBlank, kLf, b}, "A\nB"},        // shifts and blanks between do not count
        {{a, kCr, b}, "A\nB"},                            // a lone CR
        {{a, kLf, b}, "A\nB"},                            // a lone LF
        {{a, kLf, kCr, b}, "A\n\nB"},                     // LF CR is two
        {{a, kCr, kCr, kLf, b}, "A\n\nB"},                // the LF ends the second CR's line
        {{a, kBlank, kBlank, b}, "AB"},                   // blanks print nothing
        {{kFigs, a, kBell, kSpace, a, kLtrs, a}, "- -A"}, // the bell prints nothing
    };
    for (const Case& c : cases) {
        // The leading letters shift puts the receiver in a known state. It counts as a character,
        // as do the codes that print nothing, hence the comparison with the full code count.
        std::vector<std::string> codes{kLtrs};
        codes.insert(codes.end(), c.codes.begin(), c.codes.end());
        const listen::Decoded d = listen::decode(synthesize(codes), {45.45});
        EXPECT_EQ(d.text, c.text) << ::testing::PrintToString(c.codes);
        EXPECT_EQ(d.characters, codes.size()) << ::testing::PrintToString(c.codes);
    }
}

TEST(Decode, unshiftOnSpaceIsAnOptionAndOffByDefault) {
    using namespace ttysignal;
    // Figures, a space, then a code sent for letters without a shift: as a transmitter that
    // expects the receiver to unshift on space sends "5 T".
    const std::vector<std::string> codes{kLtrs, kFigs, ita2().at('5').bits, kSpace,
                                         ita2().at('T').bits};
    const std::vector<float> samples = synthesize(codes);
    // T and 5 share one code. Without the option the figures shift outlasts the space, so the last
    // code prints as 5; with it the space returns to letters and the same audio gives T.
    EXPECT_EQ(listen::decode(samples).text, "5 5");
    listen::DecodeOptions usos;
    usos.unshiftOnSpace = true;
    EXPECT_EQ(listen::decode(samples, usos).text, "5 T");
}

TEST(Decode, acceptsOneOneAndAHalfAndTwoStopBitsAtEveryRate) {
    const std::string text = "STOP 1.5 AND 2 BITS";
    for (double rate : listen::kRates) {
        for (double stop : {1.0, 1.5, 2.0}) {
            Shape shape;
            shape.rate = rate;
            // The stop length is not passed to the decoder, which has to cope with it from the
            // audio alone.
            shape.stopBits = stop;
            const std::vector<float> samples =
                ttysignal::synthesize(ttysignal::codesFor(text), shape);
            EXPECT_EQ(listen::decode(samples, {rate}).text, text) << rate << " baud, " << stop;
            EXPECT_EQ(listen::decode(samples).rate, rate) << rate << " baud, " << stop;
        }
    }
}

TEST(Decode, readsFromMinus40DbfsToFullScaleAndAStartBitStraightOutOfSilence) {
    const std::string text = "LEVEL 42";
    // An amplitude of 0.01 of full scale is 20 * log10(0.01) = -40 dBFS, the lowest level tried.
    for (double amplitude : {0.01, 0.1, 1.0}) {
        // With no lead-in mark the first start bit follows silence directly, so there is no change
        // from mark to space to find it by.
        for (double leadMark : {0.3, 0.0}) {
            Shape shape;
            shape.amplitude = amplitude;
            shape.leadMark = leadMark;
            shape.leadSilence = 1.0;
            shape.trailSilence = 1.0;
            const listen::Decoded d =
                listen::decode(ttysignal::synthesize(ttysignal::codesFor(text), shape));
            EXPECT_EQ(d.text, text) << amplitude << ", lead-in " << leadMark;
            EXPECT_EQ(d.rate, 45.45) << amplitude << ", lead-in " << leadMark;
        }
    }
}

TEST(Decode, readsThroughModerateNoiseAtEveryRate) {
    // The text covers the whole alphabet and the ten digits, so an error in one code under noise
    // would show.
    const std::string text = "NOISE 6 DB, 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (double rate : listen::kRates) {
        for (unsigned seed : {1u, 2u}) {
            Shape shape;
            shape.rate = rate;
            std::vector<float> samples = ttysignal::synthesize(ttysignal::codesFor(text), shape);
            ttysignal::addNoise(samples, shape.amplitude, 10, seed);
            EXPECT_EQ(listen::decode(samples, {rate}).text, text) << rate << " baud, seed " << seed;
            EXPECT_EQ(listen::decode(samples).rate, rate) << rate << " baud, seed " << seed;
        }
    }
}

TEST(Decode, silenceNoiseAloneAndNothingHoldNoCharacters) {
    std::vector<float> noise(8000 * 3, 0.0f);
    ttysignal::addNoise(noise, 0.14, 0, 7);
    // At 8000 samples a second the 50-sample input lasts 6.25 ms, shorter than one element even at
    // 110 baud (about 73 samples). The decoder must cope with that and with no samples at all.
    for (const std::vector<float>& samples :
         {std::vector<float>(), std::vector<float>(8000 * 3, 0.0f), std::vector<float>(50, 0.5f),
          noise}) {
        const listen::Decoded d = listen::decode(samples);
        EXPECT_EQ(d.characters, 0u) << samples.size();
        EXPECT_EQ(d.text, "") << samples.size();
    }
}

TEST(Decode, steadyMarkOrSpaceToneHoldsNoCharacters) {
    for (bool mark : {true, false}) {
        Shape shape;
        shape.leadMark = 0;
        // One long element of either tone: no start bit ever ends in a stop bit.
        std::vector<float> samples(16000);
        // A steady 1400 Hz mark never drops to space, so no start bit appears; a steady 1800 Hz
        // space never returns to mark, so no stop bit does. The 16000 samples last two seconds,
        // far longer than a character.
        const double f = mark ? 1400 : 1800;
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * f * i / 8000));
        EXPECT_EQ(listen::decode(samples).characters, 0u) << mark;
    }
}

} // namespace
