// Reading WAV files of every encoding a prompt may come in, and the errors that name the file.
#include "Listen.h"
#include "Resample.h"
#include "TestSupport.h"
#include "TtySignal.h"

#include "Errors.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace {

using testsupport::TempDir;

const std::string kText = "WAV 8 KHZ, 48 KHZ; (ULAW/ALAW)";

// Writes mono samples into every channel with libsndfile.
void writeWithSndfile(const std::string& path, const std::vector<float>& mono, int rate,
                      int channels, int format) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<float> frames;
    for (float x : mono)
        frames.insert(frames.end(), static_cast<size_t>(channels), x);
    sf_writef_float(f, frames.data(), static_cast<sf_count_t>(mono.size()));
    sf_close(f);
}

struct EncodingCase {
    int format;
    int rate;
    int channels;
    const char* encoding;
};

class ReadEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(ReadEncoding, decodesTheSameTextAndNamesTheEncoding) {
    const EncodingCase& c = GetParam();
    ttysignal::Shape shape;
    shape.sampleRate = c.rate;
    TempDir dir;
    const std::string path = dir.file("in.wav");
    writeWithSndfile(path, ttysignal::synthesize(ttysignal::codesFor(kText), shape), c.rate,
                     c.channels, c.format);

    const listen::Audio audio = listen::readWav(path);
    EXPECT_EQ(audio.encoding, c.encoding);
    EXPECT_EQ(audio.sourceRate, c.rate);
    EXPECT_EQ(audio.channels, c.channels);
    const listen::Decoded d = listen::decode(audio.samples);
    EXPECT_EQ(d.text, kText);
    EXPECT_EQ(d.rate, 45.45);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, ReadEncoding,
    ::testing::Values(EncodingCase{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, "pcm16"},
                      EncodingCase{SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, "pcm8"},
                      EncodingCase{SF_FORMAT_WAV | SF_FORMAT_PCM_24, 8000, 1, "pcm24"},
                      EncodingCase{SF_FORMAT_WAV | SF_FORMAT_PCM_32, 8000, 1, "pcm32"},
                      EncodingCase{SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 1, "float"},
                      EncodingCase{SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 8000, 1, "double"},
                      EncodingCase{SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1, "ulaw"},
                      EncodingCase{SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000, 1, "alaw"},
                      EncodingCase{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, "pcm16"},
                      EncodingCase{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, "pcm16"},
                      EncodingCase{SF_FORMAT_WAV | SF_FORMAT_FLOAT, 11025, 1, "float"},
                      EncodingCase{SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 16000, 2, "pcm16"},
                      EncodingCase{SF_FORMAT_WAVEX | SF_FORMAT_ULAW, 8000, 1, "ulaw"}),
    [](const auto& p) { return "index" + std::to_string(p.index); });

TEST(ReadWav, samplesMatchLibsndfilesExpansionOfEveryEncodingAt8kHz) {
    // Every byte value of the companded encodings, and a ramp over the full range for the rest;
    // its length is not a whole number of the 16-bit reader's runs, so their tail is read too.
    std::vector<float> ramp(600);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / 300.0f - 1.0f;
    TempDir dir;
    for (int subtype : {SF_FORMAT_ULAW, SF_FORMAT_ALAW, SF_FORMAT_PCM_U8, SF_FORMAT_PCM_16,
                        SF_FORMAT_PCM_24, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT, SF_FORMAT_DOUBLE}) {
        const std::string path = dir.file("ramp.wav");
        writeWithSndfile(path, ramp, 8000, 1, SF_FORMAT_WAV | subtype);
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        std::vector<float> reference(static_cast<size_t>(info.frames));
        sf_readf_float(f, reference.data(), info.frames);
        sf_close(f);
        const listen::Audio audio = listen::readWav(path);
        ASSERT_EQ(audio.samples.size(), reference.size()) << subtype;
        for (size_t i = 0; i < reference.size(); ++i)
            ASSERT_NEAR(audio.samples[i], reference[i], 1e-6)
                << "subtype " << subtype << ", sample " << i;
    }
}

TEST(ReadWav, resamplingKeepsTheToneBandAndRemovesWhatWouldFoldIntoIt) {
    // 1400 Hz and 6600 Hz at 48 kHz: the second would fold onto 1400 Hz at 8 kHz without the
    // low-pass filter.
    TempDir dir;
    for (double f : {1400.0, 6600.0}) {
        std::vector<float> tone(48000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * f * i / 48000));
        const std::string path = dir.file("tone.wav");
        writeWithSndfile(path, tone, 48000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        const listen::Audio audio = listen::readWav(path);
        ASSERT_EQ(audio.samples.size(), 8000u);
        double power = 0;
        for (size_t i = 1000; i < 7000; ++i)
            power += audio.samples[i] * audio.samples[i];
        power /= 6000;
        if (f == 1400)
            EXPECT_NEAR(power, 0.125, 0.005); // the tone kept at its level
        else
            EXPECT_LT(power, 0.125 * 1e-4); // at least 40 dB down
    }
}

TEST(ReadWav, aFileWithoutFramesAndAFileCutShortAreReadAsFarAsTheyGo) {
    TempDir dir;
    const std::string empty = dir.file("empty.wav");
    writeWithSndfile(empty, {}, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const listen::Decoded none = listen::decodeFile(empty);
    EXPECT_EQ(none.characters, 0u);
    EXPECT_EQ(none.text, "");

    const std::string text = "THE FIRST HALF AND THE SECOND HALF";
    const std::string full = dir.file("full.wav");
    writeWithSndfile(full, ttysignal::synthesize(ttysignal::codesFor(text)), 8000, 1,
                     SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The header still promises every sample; half of them are there, and one odd byte.
    std::string bytes = testsupport::readFile(full);
    bytes.resize(bytes.size() / 2 | 1);
    const std::string cut = dir.file("cut.wav");
    testsupport::writeFile(cut, bytes);
    const std::string head = listen::decodeFile(cut).text;
    EXPECT_GE(head.size(), 10u);
    EXPECT_LT(head.size(), text.size());
    EXPECT_EQ(text.substr(0, head.size()), head);
}

// A prompt written into a named pipe is decoded as it comes, in one pass, both at a given rate
// and when the rate is searched for, at 8000 Hz and resampled from another rate: the search's
// samples are kept for the pass after it, and what that pass has left behind is let go (90
// seconds of silence are more than it keeps).
TEST(ReadWav, aPipeIsDecodedInOnePass) {
    TempDir dir;
    const std::string first = "ONE PASS OVER A PIPE: " + std::string(30, 'E');
    const std::string last = "AND THE END";
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader that stops early must fail the test, not end it.
    ::signal(SIGPIPE, SIG_IGN);
    for (int sampleRate : {8000, 16000}) {
        ttysignal::Shape shape;
        shape.sampleRate = sampleRate;
        shape.leadSilence = 0;
        shape.trailSilence = 90;
        std::vector<float> signal = ttysignal::synthesize(ttysignal::codesFor(first), shape);
        shape.leadSilence = 0.1;
        shape.trailSilence = 0.2;
        const std::vector<float> end = ttysignal::synthesize(ttysignal::codesFor(last), shape);
        signal.insert(signal.end(), end.begin(), end.end());
        const std::string file = dir.file("file.wav");
        writeWithSndfile(file, signal, sampleRate, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        const std::string bytes = testsupport::readFile(file);
        for (double rate : {45.45, 0.0}) {
            std::thread writer([&] {
                std::ofstream out(fifo, std::ios::binary);
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            });
            listen::FileFormat format;
            const listen::Decoded d = listen::decodeFile(fifo, {rate}, format);
            writer.join();
            EXPECT_EQ(d.text, first + last) << sampleRate << " Hz, " << rate;
            EXPECT_EQ(d.rate, 45.45);
            EXPECT_EQ(format.sourceRate, sampleRate);
        }
    }
}

// The resampling stream gives the whole conversion's samples exactly, read forward in pieces
// with a look-back while it lets go of what was read; what it let go of cannot be read again.
TEST(ReadWav, theResamplingStreamMatchesTheWholeConversion) {
    for (int rate : {11025, 44100, 48000}) {
        std::vector<float> input(static_cast<size_t>(rate) * 70); // 70 s: more than it keeps
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = static_cast<float>(0.5 * std::sin(0.01 * static_cast<double>(i)) +
                                          0.25 * std::sin(1.3 * static_cast<double>(i)));
        const std::vector<float> whole = listen::resampleTo8k(input, rate);
        wav::VectorSource source(input);
        listen::Resampled8k stream(source, rate);
        std::vector<float> read;
        std::vector<float> piece;
        for (size_t at = 0;;) {
            const size_t ready = stream.fill(at + 4000);
            if (ready == at)
                break;
            const size_t from = at >= 500 ? at - 500 : 0;
            piece.resize(ready - from);
            stream.read(from, piece.size(), piece.data());
            read.insert(read.end(), piece.begin() + static_cast<std::ptrdiff_t>(at - from),
                        piece.end());
            stream.release(from);
            at = ready;
        }
        EXPECT_EQ(read, whole) << rate;
        float sample;
        EXPECT_THROW(stream.read(0, 1, &sample), std::logic_error) << rate;
    }
}

TEST(ReadWav, errorsSayWhatFailedAndNameTheFile) {
    TempDir dir;
    auto bytesFile = [&](const std::string& name, const std::string& bytes) {
        testsupport::writeFile(dir.file(name), bytes);
        return dir.file(name);
    };
    auto le16 = [](int v) {
        return std::string{static_cast<char>(v & 255), static_cast<char>(v >> 8 & 255)};
    };
    auto le32 = [&](uint32_t v) {
        return le16(static_cast<int>(v & 0xFFFF)) + le16(static_cast<int>(v >> 16));
    };
    // A format chunk: tag, channels, rate, bytes a second, block align, bits.
    auto fmt = [&](int tag, int channels, int bits) {
        return "fmt " + le32(16) + le16(tag) + le16(channels) + le32(8000) +
               le32(8000u * static_cast<uint32_t>(channels * bits / 8)) +
               le16(std::max(1, channels * bits / 8)) + le16(bits);
    };
    auto riff = [&](const std::string& chunks) {
        return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
    };
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {dir.file("missing.wav"), "cannot read the file"},
        {dir.path().string(), "cannot read the file (it is a folder)"},
        {"/dev/zero", "cannot read the file (it is a device)"},
        {bytesFile("text.wav", "HELLO, THIS IS NO WAV FILE\n"), "not a WAV file"},
        {bytesFile("short.wav", "RIFF"), "not a WAV file"},
        {bytesFile("nofmt.wav", riff("data" + le32(4) + "abcd")),
         "WAV file without a format chunk"},
        {bytesFile("nodata.wav", riff(fmt(1, 1, 16))), "WAV file without a data chunk"},
        {bytesFile("adpcm.wav", riff(fmt(2, 1, 4) + "data" + le32(0))),
         "unsupported WAV encoding (format tag 2, 4 bits)"},
        {bytesFile("nochannels.wav", riff(fmt(1, 0, 16) + "data" + le32(0))),
         "invalid WAV format chunk"},
        {testsupport::fixturesDir() + "/badformat.wav", "invalid WAV format chunk"},
    };
    for (const Case& c : cases) {
        try {
            listen::decodeFile(c.path);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const platform::RuntimeError& e) {
            // The system's reason, where there is one, follows the file.
            EXPECT_EQ(e.detail(), c.reason + ": " + c.path +
                                      (e.systemError() ? " (No such file or directory)" : ""));
            EXPECT_EQ(e.path(), c.path);
        }
    }
}

} // namespace
