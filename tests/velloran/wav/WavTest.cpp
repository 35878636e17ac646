// The WAV module's edges: the two walk policies on cut and extensible files, the header
// writer's failures, and the sample stream over a pipe.
#include "Errors.h"
#include "WavChunks.h"
#include "WavSamples.h"
#include "WavWriter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sndfile.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace {

std::string le16(unsigned v) {
    return {static_cast<char>(v & 255), static_cast<char>(v >> 8 & 255)};
}
std::string le32(uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}

// A format chunk of the extensible form: 16-bit containers with validBits of audio, and the
// sub-format's GUID after its tag (the standard one unless given).
std::string extensibleFmt(unsigned subTag, unsigned validBits,
                          const std::string& guidTail = std::string(
                              "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14)) {
    return "fmt " + le32(40) + le16(0xFFFE) + le16(1) + le32(8000) + le32(16000) + le16(2) +
           le16(16) + le16(22) + le16(validBits) + le32(4) + le16(subTag) + guidTail;
}
std::string plainFmt(unsigned tag, unsigned bits) {
    const unsigned bytes = bits / 8;
    return "fmt " + le32(16) + le16(tag) + le16(1) + le32(8000) + le32(8000 * bytes) + le16(bytes) +
           le16(bits);
}
std::string riff(const std::string& chunks) {
    return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}
// 16-bit samples as a data chunk.
std::string data16(const std::vector<int16_t>& samples) {
    std::string audio;
    for (int16_t s : samples)
        audio += le16(static_cast<uint16_t>(s));
    return "data" + le32(static_cast<uint32_t>(audio.size())) + audio;
}

wav::Layout walk(const std::string& bytes, wav::Policy policy) {
    wav::MemoryBytes memory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return walkChunks(memory, policy);
}

TEST(WavChunks, aDataChunkCutShortIsReadAsFarAsItGoesOrRefused) {
    // The header promises five samples; two and a half are there.
    const std::string whole = riff(plainFmt(1, 16) + data16({1, 2, 3, 4, 5}));
    const std::string cut = whole.substr(0, whole.size() - 5);
    const wav::Layout lenient = walk(cut, wav::Policy::Lenient);
    ASSERT_TRUE(lenient.haveFormat && lenient.haveData);
    EXPECT_TRUE(lenient.cutShort);
    EXPECT_EQ(lenient.declaredBytes, 10u);
    EXPECT_EQ(lenient.dataBytes, 5u);
    const wav::Layout strict = walk(cut, wav::Policy::Strict);
    EXPECT_TRUE(strict.cutShort);

    // The stream reads the two whole samples and drops the odd byte.
    TempDir dir;
    writeFile(dir.file("cut.wav"), cut);
    wav::SampleStream stream(dir.file("cut.wav"));
    EXPECT_EQ(stream.readAll(), (std::vector<float>{1 / 32768.0f, 2 / 32768.0f}));

    EXPECT_FALSE(walk(whole, wav::Policy::Strict).cutShort);
    EXPECT_EQ(walk(whole, wav::Policy::Strict).dataBytes, 10u);
}

TEST(WavChunks, theExtensibleFormIsReadByItsSubformat) {
    const std::string nonstandard("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x72", 14);
    struct Case {
        std::string fmt;
        std::optional<wav::SampleEncoding> lenient, strict;
    };
    const Case cases[] = {
        // 16-bit PCM filling its containers: the same bytes as a plain file.
        {extensibleFmt(1, 16), wav::SampleEncoding::Pcm16, wav::SampleEncoding::Pcm16},
        // 12 bits in 16: readable as 16-bit samples, but not exactly a plain 16-bit file.
        {extensibleFmt(1, 12), wav::SampleEncoding::Pcm16, std::nullopt},
        // A sub-format that only starts like PCM's is no PCM.
        {extensibleFmt(1, 16, nonstandard), std::nullopt, std::nullopt},
        {plainFmt(7, 8), wav::SampleEncoding::MuLaw, wav::SampleEncoding::MuLaw},
        {plainFmt(6, 8), wav::SampleEncoding::ALaw, wav::SampleEncoding::ALaw},
        {plainFmt(3, 32), wav::SampleEncoding::Float32, wav::SampleEncoding::Float32},
        {plainFmt(1, 24), wav::SampleEncoding::Pcm24, wav::SampleEncoding::Pcm24},
        {plainFmt(2, 16), std::nullopt, std::nullopt}, // ADPCM is not read here
    };
    for (const Case& c : cases) {
        const std::string file = riff(c.fmt + data16({7}));
        for (wav::Policy policy : {wav::Policy::Lenient, wav::Policy::Strict}) {
            const wav::Layout layout = walk(file, policy);
            ASSERT_TRUE(layout.haveFormat);
            EXPECT_EQ(sampleEncoding(layout.format, policy),
                      policy == wav::Policy::Lenient ? c.lenient : c.strict)
                << c.fmt.size() << " " << static_cast<int>(policy);
        }
    }
    // An extensible chunk too short for its sub-format: the decoder calls it invalid, the
    // joiner leaves it to another reader.
    const std::string shortFmt = "fmt " + le32(18) + extensibleFmt(1, 16).substr(8, 18);
    EXPECT_TRUE(walk(riff(shortFmt + data16({7})), wav::Policy::Lenient).badFormat);
    const wav::Layout strict = walk(riff(shortFmt + data16({7})), wav::Policy::Strict);
    ASSERT_TRUE(strict.haveFormat);
    EXPECT_EQ(sampleEncoding(strict.format, wav::Policy::Strict), std::nullopt);
}

TEST(WavChunks, onlyTheLenientWalkFindsAFormatAfterTheAudio) {
    const std::string file = riff(data16({5, 6}) + plainFmt(1, 16));
    const wav::Layout lenient = walk(file, wav::Policy::Lenient);
    EXPECT_TRUE(lenient.haveFormat && lenient.haveData);
    const wav::Layout strict = walk(file, wav::Policy::Strict);
    EXPECT_FALSE(strict.haveFormat);
    EXPECT_TRUE(strict.haveData);
}

// Files written here are read by libsndfile as the samples and codes given; an odd count is
// padded.
TEST(WavWriter, writesFilesLibsndfileReads) {
    TempDir dir;
    struct Case {
        wav::SampleEncoding encoding;
        int subtype;
        std::string audio;
    };
    const Case cases[] = {
        {wav::SampleEncoding::Pcm16, SF_FORMAT_PCM_16, le16(1000) + le16(0xFC18)},
        {wav::SampleEncoding::MuLaw, SF_FORMAT_ULAW, "\x80\x00\xFF"},
        {wav::SampleEncoding::ALaw, SF_FORMAT_ALAW, "\xAA\x2A\xD5"},
        {wav::SampleEncoding::Float32, SF_FORMAT_FLOAT, std::string("\x00\x00\x00\x3F", 4)},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("out.wav");
        platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        ASSERT_TRUE(fd);
        wav::Writer writer(std::move(fd), path, {c.encoding, 1, 8000});
        writer.append(c.audio.data(), 1);
        writer.append(c.audio.data() + 1, c.audio.size() - 1);
        writer.finish();
        const std::string bytes = readFile(path);
        EXPECT_EQ(bytes.size() % 2, 0u);
        EXPECT_EQ(
            bytes.substr(bytes.size() - c.audio.size() - (c.audio.size() & 1), c.audio.size()),
            c.audio);
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        sf_close(f);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | c.subtype);
        EXPECT_EQ(info.frames,
                  static_cast<sf_count_t>(c.audio.size()) / wav::sampleBytes(c.encoding));
        EXPECT_EQ(info.samplerate, 8000);
    }
}

TEST(WavWriter, aFullDiskIsNamedWithItsPath) {
    for (size_t size : {size_t{10}, size_t{200000}}) {
        platform::UniqueFd fd(::open("/dev/full", O_WRONLY | O_CLOEXEC));
        ASSERT_TRUE(fd);
        wav::Writer writer(std::move(fd), "/dev/full", {});
        const std::string audio(size, 'x');
        try {
            // A small append waits in the buffer until the end; a large one fails at once.
            writer.append(audio.data(), audio.size());
            writer.finish();
            ADD_FAILURE() << "no error writing " << size << " bytes";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), platform::err::DiskFull);
            EXPECT_EQ(e.systemError(), ENOSPC);
            EXPECT_EQ(e.detail(), "Disk full: /dev/full (No space left on device)");
        }
    }
}

// A pipe is read once, front to back, while the reader releases what it is done with; what
// was released cannot be read again.
TEST(WavSamples, aPipeIsReadInOnePassWithABoundedLookBack) {
    std::vector<int16_t> ramp(1500000); // 3 MB: more than the stream keeps
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(i % 60000 - 30000);
    const std::string file = riff(plainFmt(1, 16) + data16(ramp));
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::signal(SIGPIPE, SIG_IGN); // a reader that stops early fails the test, not ends it
    std::thread writer([&] {
        platform::UniqueFd in(ends[1]);
        for (size_t at = 0; at < file.size();) {
            const ssize_t n =
                ::write(in.get(), file.data() + at, std::min<size_t>(4096, file.size() - at));
            if (n <= 0)
                break;
            at += static_cast<size_t>(n);
        }
    });
    wav::SampleStream stream(platform::UniqueFd(ends[0]), "pipe:");
    EXPECT_EQ(stream.encoding(), wav::SampleEncoding::Pcm16);
    EXPECT_EQ(stream.rate(), 8000);
    size_t mismatches = 0, at = 0;
    std::vector<float> piece(5000);
    for (;;) {
        const size_t ready = stream.fill(at + piece.size());
        if (ready == at)
            break;
        // A look back of 1000 samples before the new piece.
        const size_t from = at >= 1000 ? at - 1000 : 0;
        piece.resize(ready - from);
        stream.read(from, piece.size(), piece.data());
        for (size_t i = 0; i < piece.size(); ++i)
            mismatches += piece[i] != static_cast<float>(ramp[from + i]) / 32768.0f;
        stream.release(from);
        at = ready;
        piece.resize(5000);
    }
    writer.join();
    EXPECT_EQ(at, ramp.size());
    EXPECT_EQ(mismatches, 0u);
    float first;
    EXPECT_THROW(stream.read(0, 1, &first), std::logic_error);
}

TEST(WavSamples, errorsSayWhatFailedAndNameTheFile) {
    TempDir dir;
    struct Case {
        std::string path;
        std::string detail;
    };
    writeFile(dir.file("text.wav"), "no WAV file at all");
    writeFile(dir.file("slow.wav"), riff("fmt " + le32(16) + le16(1) + le16(1) + le32(100) +
                                         le32(200) + le16(2) + le16(16) + data16({1})));
    const Case cases[] = {
        {dir.file("missing.wav"),
         "cannot read the file: " + dir.file("missing.wav") + " (No such file or directory)"},
        {dir.file("text.wav"), "not a WAV file: " + dir.file("text.wav")},
        {dir.file("slow.wav"), "unsupported WAV sample rate (100 Hz): " + dir.file("slow.wav")},
        {"/dev/null", "cannot read the file (it is a device): /dev/null"},
    };
    for (const Case& c : cases) {
        try {
            wav::SampleStream stream(c.path);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.detail(), c.detail);
            EXPECT_EQ(e.path(), c.path);
        }
    }
}

} // namespace
