#include "G711.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sndfile.h>

using namespace wav::g711;
using namespace testsupport;

namespace {

struct Known {
    int sample;
    int ulaw;
    int alaw;
};
// Zero, the smallest steps either side of it, and both ends of the range.
const Known kKnown[] = {
    {0, 0xFF, 0xD5},   {-1, 0x7F, 0x55},    {4, 0xFE, 0xD5},      {16, 0xFD, 0xD4},
    {-16, 0x7D, 0x54}, {32767, 0x80, 0xAA}, {-32768, 0x00, 0x2A}, {-32767, 0x00, 0x2A},
};

TEST(G711, encodesKnownSamples) {
    for (const Known& k : kKnown) {
        EXPECT_EQ(linearToUlaw(static_cast<std::int16_t>(k.sample)), k.ulaw) << k.sample;
        EXPECT_EQ(linearToAlaw(static_cast<std::int16_t>(k.sample)), k.alaw) << k.sample;
    }
}

TEST(G711, decodesKnownCodes) {
    EXPECT_EQ(ulawToLinear(0xFF), 0);
    EXPECT_EQ(ulawToLinear(0x7F), 0);
    EXPECT_EQ(ulawToLinear(0x80), 32124);
    EXPECT_EQ(ulawToLinear(0x00), -32124);
    EXPECT_EQ(alawToLinear(0xD5), 8);
    EXPECT_EQ(alawToLinear(0x55), -8);
    EXPECT_EQ(alawToLinear(0xAA), 32256);
    EXPECT_EQ(alawToLinear(0x2A), -32256);
}

// Every code decodes to a value that encodes to the same code, but µ-law's negative zero,
// which decodes to the zero that encodes positive.
TEST(G711, everyCodeComesBackFromItsDecodedValue) {
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        if (code != 0x7F) {
            EXPECT_EQ(linearToUlaw(ulawToLinear(c)), code) << code;
        }
        EXPECT_EQ(linearToAlaw(alawToLinear(c)), code) << code;
    }
}

// The raw codes libsndfile writes for samples, or the samples it reads for codes.
std::string libsndfileEncodes(int subtype, const std::vector<short>& samples) {
    TempDir dir;
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_RAW | subtype;
    SNDFILE* f = sf_open(dir.file("raw").c_str(), SFM_WRITE, &info);
    EXPECT_NE(f, nullptr);
    sf_write_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
    return readFile(dir.file("raw"));
}

std::vector<short> libsndfileDecodes(int subtype) {
    TempDir dir;
    std::string codes;
    for (int code = 0; code < 256; ++code)
        codes += static_cast<char>(code);
    writeFile(dir.file("raw"), codes);
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_RAW | subtype;
    SNDFILE* f = sf_open(dir.file("raw").c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr);
    std::vector<short> samples(256);
    sf_read_short(f, samples.data(), 256);
    sf_close(f);
    return samples;
}

// The files our builder writes are read by libsndfile's tools and decoders: both directions
// agree with it for every sample and every code.
TEST(G711, agreesWithLibsndfileEverywhere) {
    std::vector<short> all;
    for (int s = -32768; s <= 32767; ++s)
        all.push_back(static_cast<short>(s));
    const std::string ulaw = libsndfileEncodes(SF_FORMAT_ULAW, all);
    const std::string alaw = libsndfileEncodes(SF_FORMAT_ALAW, all);
    ASSERT_EQ(ulaw.size(), all.size());
    ASSERT_EQ(alaw.size(), all.size());
    int ulawMismatches = 0, alawMismatches = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        ulawMismatches += linearToUlaw(all[i]) != static_cast<unsigned char>(ulaw[i]);
        alawMismatches += linearToAlaw(all[i]) != static_cast<unsigned char>(alaw[i]);
    }
    EXPECT_EQ(ulawMismatches, 0);
    EXPECT_EQ(alawMismatches, 0);

    const std::vector<short> fromUlaw = libsndfileDecodes(SF_FORMAT_ULAW);
    const std::vector<short> fromAlaw = libsndfileDecodes(SF_FORMAT_ALAW);
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(ulawToLinear(static_cast<std::uint8_t>(code)),
                  fromUlaw[static_cast<size_t>(code)])
            << code;
        EXPECT_EQ(alawToLinear(static_cast<std::uint8_t>(code)),
                  fromAlaw[static_cast<size_t>(code)])
            << code;
    }
}

} // namespace
