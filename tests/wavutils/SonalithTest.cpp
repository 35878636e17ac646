/*
 * Exercises the WavOpen, WavGetFormat, WavCopy and WavClose calls with real files, using
 * libsndfile as the independent judge of what was read and written. A typical test writes sources
 * into a TempDir, runs them through join, then reads the result back and compares samples and
 * format. join opens the first source, creates the destination from its format, appends the
 * sources in order and closes the destination before anything reads it. Samples are mostly
 * compared as libsndfile's 32-bit integers, whatever the encoding on disk; float audio uses
 * readDoubles and G.711 audio is compared as raw bytes.
 */
#include "sonalith.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sndfile.h>

using namespace testsupport;

namespace {

// Only its address is used, as the module argument of WavOpen; nothing here reads its value.
char g_module;

// Gives null when the open fails; otherwise the caller owns the handle and must pass it to
// WavClose.
HWAV openRead(const std::string& path) {
    return WavOpen(WAV_OPEN_FLAGS, &g_module, path.c_str(), nullptr, 0, 0, WAV_MODE_READ);
}

// Values must lie in -32768..32767: -32768 * 65536 is exactly the lowest 32-bit int, while 32768
// would overflow.
std::vector<int> pcm16(std::initializer_list<int> values) {
    std::vector<int> v;
    for (int x : values)
        v.push_back(x * 65536); // 16-bit values as libsndfile's 32-bit integers
    return v;
}

// Joins the sources into dst with the first source's format, as segjoin does.
int join(const std::vector<std::string>& sources, const std::string& dst,
         std::vector<uint32_t>* percents = nullptr) {
    // Static so that the lambda below can reach it without a capture, which lets it convert to a
    // plain function pointer. It is set again on every call, so a join without percents never
    // writes to an earlier caller's vector. Two joins must not run at once.
    static std::vector<uint32_t>* sink;
    sink = percents;
    auto progress = [](uint32_t, uint32_t p) -> int32_t {
        if (sink)
            sink->push_back(p);
        return 0;
    };
    // sources must hold at least one path, since element 0 is read unchecked.
    HWAV first = openRead(sources[0]);
    if (!first)
        return -1;
    HWAVFORMAT fmt = WavGetFormat(first, WAV_FORMAT_COPY);
    HWAV out = WavOpen(WAV_OPEN_FLAGS, &g_module, dst.c_str(), fmt, 0, 0, WAV_MODE_CREATE);
    // A failed create skips the loop but still runs the cleanup below, so the format and the first
    // handle are released either way.
    int rc = out ? 0 : -1;
    for (size_t i = 0; rc == 0 && i < sources.size(); ++i) {
        // The first source is already open and is reused here; it is closed once, after the loop,
        // which is why the WavClose below skips index 0.
        HWAV src = i == 0 ? first : openRead(sources[i]);
        // Start 0 with length -1 copies the whole source, as the sample comparisons in the tests
        // confirm. The first failure ends the loop.
        rc = src ? WavCopy(src, out, 0, -1, progress, 0, 0) : -1;
        if (src && i > 0)
            WavClose(src);
    }
    WavFormatFree(fmt);
    WavClose(first);
    // The destination is closed even after a failed copy, so the audio appended so far can still
    // be read. A failing close also makes the join fail.
    if (out && WavClose(out) != 0)
        rc = -1;
    return rc;
}

TEST(Sonalith, pcmAudioComesThroughSampleExact) {
    TempDir dir;
    auto a = pcm16({1, -1, 32767, -32768, 0, 1234});
    auto b = pcm16({-5, 6, -7});
    writeWav(dir.file("a.wav"), a);
    writeWav(dir.file("b.wav"), b);
    std::vector<uint32_t> percents;
    ASSERT_EQ(join({dir.file("a.wav"), dir.file("b.wav"), dir.file("a.wav")}, dir.file("out.wav"),
                   &percents),
              0);
    WavData out = readWav(dir.file("out.wav"));
    std::vector<int> expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(), a.begin(), a.end());
    EXPECT_EQ(out.samples, expected);
    EXPECT_EQ(out.sampleRate, 8000);
    EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Progress counts within one source, not over the whole join: three small sources give one 100
    // each.
    EXPECT_EQ(percents, (std::vector<uint32_t>{100, 100, 100}));
}

TEST(Sonalith, destinationTakesFirstSourceFormat) {
    TempDir dir;
    // 24-bit stereo at 11025 Hz, values that need all 24 bits.
    std::vector<int> s = {0x7FFFFF00, -0x7FFFFF00, 0x00000100, -0x00000100};
    writeWav(dir.file("a.wav"), s, 11025, 2, SF_FORMAT_PCM_24);
    ASSERT_EQ(join({dir.file("a.wav")}, dir.file("out.wav")), 0);
    WavData out = readWav(dir.file("out.wav"));
    EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(out.sampleRate, 11025);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.samples, s);
}

TEST(Sonalith, otherEncodingAtSameRateIsConverted) {
    TempDir dir;
    writeWav(dir.file("a.wav"), pcm16({100}));
    // 8-bit samples widen to 16 bits exactly.
    writeWav(dir.file("u8.wav"), {0x12000000, -0x34000000}, 8000, 1, SF_FORMAT_PCM_U8);
    ASSERT_EQ(join({dir.file("a.wav"), dir.file("u8.wav")}, dir.file("out.wav")), 0);
    // The 8-bit sample 0x12 is 0x12000000 to libsndfile, the same integer as the 16-bit value
    // 0x1200 times 65536, so the comparison can be exact.
    EXPECT_EQ(readWav(dir.file("out.wav")).samples, pcm16({100, 0x1200, -0x3400}));
}

TEST(Sonalith, otherRateOrChannelCountFails) {
    TempDir dir;
    writeWav(dir.file("a.wav"), pcm16({1, 2}));
    writeWav(dir.file("rate.wav"), pcm16({3}), 16000);
    writeWav(dir.file("stereo.wav"), pcm16({3, 4}), 8000, 2);
    EXPECT_NE(join({dir.file("a.wav"), dir.file("rate.wav")}, dir.file("o1.wav")), 0);
    EXPECT_NE(join({dir.file("a.wav"), dir.file("stereo.wav")}, dir.file("o2.wav")), 0);
    // What was appended before the failure is a valid file.
    EXPECT_EQ(readWav(dir.file("o1.wav")).samples, pcm16({1, 2}));
}

TEST(Sonalith, openFindsNameWithoutRegardToCase) {
    TempDir dir;
    writeWav(dir.file("FIGS.wav"), pcm16({7}));
    // The file on disk ends in .wav and the request in .WAV, so on a case-sensitive file system
    // the exact name does not exist.
    HWAV h = openRead(dir.file("FIGS.WAV"));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WavClose(h), 0);
    EXPECT_EQ(openRead(dir.file("NOPE.WAV")), nullptr);
}

TEST(Sonalith, refusesWhatIsNotAWavFile) {
    TempDir dir;
    writeFile(dir.file("text.wav"), "hello, this is not audio at all");
    writeFile(dir.file("empty.wav"), "");
    EXPECT_EQ(openRead(dir.file("text.wav")), nullptr);
    EXPECT_EQ(openRead(dir.file("empty.wav")), nullptr);
    // A folder is refused like a file that holds no WAV audio.
    EXPECT_EQ(openRead(dir.path().string()), nullptr);
    EXPECT_EQ(WavOpen(WAV_OPEN_FLAGS, &g_module, nullptr, nullptr, 0, 0, WAV_MODE_READ), nullptr);
}

TEST(Sonalith, riffContainerWithUnreadableFormatOpensButHasNoFormat) {
    // Opening and reading the format are separate steps: the handle is valid and must still be
    // closed although WavGetFormat returns null.
    HWAV h = openRead(fixturesDir() + "/badformat.wav");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WavGetFormat(h, WAV_FORMAT_COPY), nullptr);
    EXPECT_EQ(WavClose(h), 0);
}

TEST(Sonalith, createFailsWithoutFormatOrFolder) {
    TempDir dir;
    writeWav(dir.file("a.wav"), pcm16({1}));
    HWAV a = openRead(dir.file("a.wav"));
    HWAVFORMAT fmt = WavGetFormat(a, WAV_FORMAT_COPY);
    ASSERT_NE(fmt, nullptr);
    EXPECT_EQ(WavOpen(WAV_OPEN_FLAGS, &g_module, dir.file("x.wav").c_str(), nullptr, 0, 0,
                      WAV_MODE_CREATE),
              nullptr);
    // The format is valid here, so the missing folder is the only reason left for the create to
    // fail.
    EXPECT_EQ(WavOpen(WAV_OPEN_FLAGS, &g_module, dir.file("no/such/x.wav").c_str(), fmt, 0, 0,
                      WAV_MODE_CREATE),
              nullptr);
    // A reading handle is no destination.
    EXPECT_NE(WavCopy(a, a, 0, -1, nullptr, 0, 0), 0);
    EXPECT_EQ(WavFormatFree(fmt), 0);
    EXPECT_EQ(WavClose(a), 0);
    EXPECT_NE(WavClose(nullptr), 0);
    EXPECT_NE(WavFormatFree(nullptr), 0);
}

// Reads a file's audio as libsndfile's normalised doubles.
std::vector<double> readDoubles(const std::string& path, int* format = nullptr) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        // ADD_FAILURE fails the test without leaving the function, so it works in one that returns
        // a value; the ASSERT macros need a void function.
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    if (format)
        *format = info.format;
    // Sized in samples, frames times channels, because sf_readf_double counts in frames and fills
    // one double per channel for each.
    std::vector<double> v(static_cast<size_t>(info.frames * info.channels));
    sf_readf_double(f, v.data(), info.frames);
    sf_close(f);
    return v;
}

TEST(Sonalith, largeSourcesAndOddSizedDataComeThroughSampleExact) {
    TempDir dir;
    // Larger than one read, so its audio is copied from the file rather than from memory.
    std::vector<int> big;
    // The product peaks at 100000 * 7919 = 791900000, which fits an int. The remainder less 32768
    // stays within 16 bits: i = 0 gives -32768 and i = 1 gives -24849.
    for (int i = 0; i < 100001; ++i)
        big.push_back(((i * 7919) % 65536 - 32768) * 65536);
    writeWav(dir.file("big.wav"), big);
    auto small = pcm16({3, -4, 5});
    writeWav(dir.file("small.wav"), small);
    ASSERT_EQ(join({dir.file("small.wav"), dir.file("big.wav"), dir.file("small.wav")},
                   dir.file("out.wav")),
              0);
    std::vector<int> expected = small;
    expected.insert(expected.end(), big.begin(), big.end());
    expected.insert(expected.end(), small.begin(), small.end());
    EXPECT_EQ(readWav(dir.file("out.wav")).samples, expected);

    // 8-bit mono with an odd number of frames: the data chunks carry a pad byte.
    std::vector<int> odd = {0x12000000, -0x34000000, 0x7F000000};
    writeWav(dir.file("odd.wav"), odd, 8000, 1, SF_FORMAT_PCM_U8);
    ASSERT_EQ(join({dir.file("odd.wav"), dir.file("odd.wav")}, dir.file("odd2.wav")), 0);
    WavData out = readWav(dir.file("odd2.wav"));
    EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
    std::vector<int> twice = odd;
    twice.insert(twice.end(), odd.begin(), odd.end());
    // Each source has three data bytes plus padding. A pad byte copied as audio would put an extra
    // sample between the two halves.
    EXPECT_EQ(out.samples, twice);
}

TEST(Sonalith, floatAndIntegerAudioConvertBothWays) {
    TempDir dir;
    writeWav(dir.file("pcm.wav"), pcm16({16384, -32768, 0}));
    {
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* f = sf_open(dir.file("float.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        // Both values are exact in binary floating point, so the float result can be compared for
        // equality.
        const double values[] = {0.25, -0.5};
        sf_writef_double(f, values, 2);
        // Closing finishes the header and flushes the audio, so it has to come before join opens
        // the file.
        sf_close(f);
    }
    // Float first: 16-bit values become their fractions of full scale.
    ASSERT_EQ(join({dir.file("float.wav"), dir.file("pcm.wav")}, dir.file("f.wav")), 0);
    int format = 0;
    // Full scale is 32768: 16384 becomes 0.5 and -32768 becomes -1.0.
    EXPECT_EQ(readDoubles(dir.file("f.wav"), &format),
              (std::vector<double>{0.25, -0.5, 0.5, -1.0, 0.0}));
    EXPECT_EQ(format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // 16-bit first: the fractions become 16-bit values.
    ASSERT_EQ(join({dir.file("pcm.wav"), dir.file("float.wav")}, dir.file("i.wav")), 0);
    std::vector<int> samples = readWav(dir.file("i.wav")).samples;
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_EQ(samples[0] / 65536, 16384);
    // 0.25 * 32768 is 8192, while a scale of 32767 gives 8191.75; the tolerance of 1 accepts
    // either scale and any rounding.
    EXPECT_NEAR(samples[3] / 65536, 8192, 1);
    EXPECT_NEAR(samples[4] / 65536, -16384, 1);
}

TEST(Sonalith, extensibleFilesAndMixedEncodingsStillJoin) {
    TempDir dir;
    auto a = pcm16({1, -2, 3});
    writeWav(dir.file("a.wav"), a);
    {
        // The extensible format chunk, with 16-bit audio inside.
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAVEX | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(dir.file("ext.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        const int values[] = {40 * 65536, -50 * 65536};
        sf_writef_int(f, values, 2);
        sf_close(f);
    }
    writeWav(dir.file("ulaw.wav"), pcm16({0, 8000}), 8000, 1, SF_FORMAT_ULAW);
    ASSERT_EQ(join({dir.file("a.wav"), dir.file("ext.wav")}, dir.file("o1.wav")), 0);
    EXPECT_EQ(readWav(dir.file("o1.wav")).samples, pcm16({1, -2, 3, 40, -50}));
    // A µ-law destination, written here, takes the 16-bit source as codes libsndfile makes.
    ASSERT_EQ(join({dir.file("ulaw.wav"), dir.file("a.wav")}, dir.file("o2.wav")), 0);
    WavData out = readWav(dir.file("o2.wav"));
    EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_ULAW);
    // Two µ-law samples plus three converted ones. Only the zero is checked by value, because
    // µ-law keeps it exactly but rounds most other levels.
    ASSERT_EQ(out.samples.size(), 5u);
    EXPECT_EQ(out.samples[0], 0);
}

// The G.711 files libsndfile writes are read here, and joined as their codes: the output's
// audio is the sources' data chunks end to end.
TEST(Sonalith, libsndfilesG711FilesJoinCodeForCode) {
    TempDir dir;
    // The audio of a file with one data chunk: the bytes after its heading.
    const auto codes = [](const std::string& path, size_t count) {
        const std::string wav = readFile(path);
        const size_t data = wav.find("data");
        return data == std::string::npos ? std::string("(no data)") : wav.substr(data + 8, count);
    };
    for (const int subtype : {SF_FORMAT_ULAW, SF_FORMAT_ALAW}) {
        writeWav(dir.file("a.wav"), pcm16({0, 100, -100, 32767, -32768}), 8000, 1, subtype);
        writeWav(dir.file("b.wav"), pcm16({-1, 1}), 8000, 1, subtype);
        ASSERT_EQ(join({dir.file("a.wav"), dir.file("b.wav")}, dir.file("out.wav")), 0);
        // G.711 uses one byte per sample, so 5 codes and 2 codes make 7. Comparing bytes would
        // catch a decode and re-encode that changed a code, even if it sounded the same.
        EXPECT_EQ(codes(dir.file("out.wav"), 7),
                  codes(dir.file("a.wav"), 5) + codes(dir.file("b.wav"), 2))
            << subtype;
        EXPECT_EQ(readWav(dir.file("out.wav")).format, SF_FORMAT_WAV | subtype);
    }
}

TEST(Sonalith, aDataChunkLongerThanTheFileIsRefusedAtAnySize) {
    TempDir dir;
    for (int frames : {10, 50000}) {
        const std::string name = dir.file("cut" + std::to_string(frames) + ".wav");
        writeWav(name, std::vector<int>(static_cast<size_t>(frames), 65536));
        std::string bytes = readFile(name);
        // Drops the last 16-bit sample but leaves the header alone, so with 10 frames the data
        // chunk still claims 20 bytes and only 18 follow.
        writeFile(name, bytes.substr(0, bytes.size() - 2));
        EXPECT_EQ(openRead(name), nullptr) << frames;
    }
}

} // namespace
