#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace testsupport;

namespace {

const std::string kUsage = "usage: segjoin <srcfile1> [<srcfile2>...] <dstfile>\n";
const std::string kProgress = "\rsegjoin: 100 percent complete";

class SegjoinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ini = dir.file("trace.ini");
        level(1);
        writeWav(dir.file("one.wav"), {1 << 16, 2 << 16, 3 << 16});
        writeWav(dir.file("two.wav"), {-4 << 16});
        writeWav(dir.file("three.wav"), {5 << 16, 6 << 16});
    }
    void level(int n) { writeFile(ini, "[TRACE]\nLevel=" + std::to_string(n) + "\n"); }

    RunResult segjoin(std::vector<std::string> args) {
        args.insert(args.begin(), binDir() + "/segjoin");
        return run(args, {{"SEGJOIN_TRACE_INI", ini}});
    }

    TempDir dir;
    std::string ini;
};

TEST_F(SegjoinTest, tooFewArgumentsPrintUsageAndTouchNothing) {
    for (const auto& args : {std::vector<std::string>{}, {dir.file("one.wav")}}) {
        RunResult r = segjoin(args);
        EXPECT_EQ(r.exitCode, 255);
        EXPECT_EQ(r.out, kUsage);
    }
}

TEST_F(SegjoinTest, oneSourceMakesACopyInItsFormat) {
    writeWav(dir.file("u8.wav"), {0x10000000, -0x20000000}, 22050, 1, 0x0005 /* PCM_U8 */);
    RunResult r = segjoin({dir.file("u8.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kProgress + "\n");
    WavData out = readWav(dir.file("out.wav"));
    EXPECT_EQ(out.sampleRate, 22050);
    EXPECT_EQ(out.samples, (std::vector<int>{0x10000000, -0x20000000}));
}

TEST_F(SegjoinTest, sourcesAreJoinedInOrderAndOnlyFirstProgressLineIsClosed) {
    RunResult r = segjoin(
        {dir.file("one.wav"), dir.file("two.wav"), dir.file("three.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kProgress + "\n" + kProgress + kProgress);
    EXPECT_EQ(readWav(dir.file("out.wav")).samples,
              (std::vector<int>{1 << 16, 2 << 16, 3 << 16, -4 << 16, 5 << 16, 6 << 16}));
}

TEST_F(SegjoinTest, sourcesThatComeAgainAreJoinedEachTimeInOrder) {
    // A source larger than what is kept in memory, the first source again, a name in another
    // letter case, and a source whose last use comes after others'.
    std::vector<int> big(40000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<int>(i % 30000) << 16;
    writeWav(dir.file("big.wav"), big);
    const std::vector<int> one{1 << 16, 2 << 16, 3 << 16}, two{-4 << 16}, three{5 << 16, 6 << 16};
    RunResult r = segjoin({dir.file("one.wav"), dir.file("two.wav"), dir.file("big.wav"),
                           dir.file("one.wav"), dir.file("TWO.WAV"), dir.file("big.wav"),
                           dir.file("three.wav"), dir.file("two.wav"), dir.file("out.wav")});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<int> expected;
    const std::vector<const std::vector<int>*> order{&one, &two, &big,   &one,
                                                     &two, &big, &three, &two};
    for (const std::vector<int>* part : order)
        expected.insert(expected.end(), part->begin(), part->end());
    EXPECT_EQ(readWav(dir.file("out.wav")).samples, expected);
}

TEST_F(SegjoinTest, existingDestinationIsReplaced) {
    writeWav(dir.file("out.wav"), std::vector<int>(1000, 9 << 16));
    ASSERT_EQ(segjoin({dir.file("two.wav"), dir.file("out.wav")}).exitCode, 0);
    EXPECT_EQ(readWav(dir.file("out.wav")).samples, (std::vector<int>{-4 << 16}));
}

TEST_F(SegjoinTest, missingFirstSourceIsReportedWithItsPosition) {
    level(3);
    RunResult r = segjoin({dir.file("missing.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, "wavutils/segjoin(44) : *** TracePosition\n"
                     "segjoin: unable to open file: " +
                         dir.file("missing.wav") + "\n");
    EXPECT_FALSE(fs::exists(dir.file("out.wav")));
}

// A failed run leaves the old destination as it was (or none), and no temporary file.
TEST_F(SegjoinTest, missingSecondSourceLeavesTheOldDestinationAsItWas) {
    level(3);
    RunResult r = segjoin(
        {dir.file("one.wav"), dir.file("missing.wav"), dir.file("three.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, kProgress + "\n" + "wavutils/segjoin(83) : *** TracePosition\n" +
                         "segjoin: unable to open file: " + dir.file("missing.wav") + "\n");
    EXPECT_FALSE(fs::exists(dir.file("out.wav")));

    writeFile(dir.file("out.wav"), "the good old prompt");
    r = segjoin({dir.file("one.wav"), dir.file("missing.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(readFile(dir.file("out.wav")), "the good old prompt");
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().rfind(".segjoin-", 0), std::string::npos)
            << e.path();
}

// A source whose data chunk was cut short fails the run with its name; nothing is written.
TEST_F(SegjoinTest, aSourceCutShortIsNamedAndFailsTheRun) {
    writeWav(dir.file("long.wav"), std::vector<int>(400, 1 << 20));
    fs::resize_file(dir.file("long.wav"), fs::file_size(dir.file("long.wav")) - 100);
    for (const auto& sources :
         {std::vector<std::string>{dir.file("long.wav"), dir.file("one.wav")},
          std::vector<std::string>{dir.file("one.wav"), dir.file("long.wav")}}) {
        std::vector<std::string> args = sources;
        args.push_back(dir.file("out.wav"));
        RunResult r = segjoin(args);
        EXPECT_EQ(r.exitCode, 255);
        EXPECT_NE(r.out.find("segjoin: unable to open file: " + dir.file("long.wav") + "\n"),
                  std::string::npos)
            << r.out;
        EXPECT_FALSE(fs::exists(dir.file("out.wav")));
    }
}

TEST_F(SegjoinTest, aDestinationThatIsOneOfTheSourcesIsRefusedUntouched) {
    const std::string before = readFile(dir.file("two.wav"));
    RunResult r = segjoin({dir.file("one.wav"), dir.file("two.wav"), dir.file("two.wav")});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out,
              "segjoin: the destination is one of the sources: " + dir.file("two.wav") + "\n");
    EXPECT_EQ(readFile(dir.file("two.wav")), before);
    // The same file under another name, or in another letter case, is the same file.
    fs::create_hard_link(dir.file("two.wav"), dir.file("alias.wav"));
    EXPECT_EQ(segjoin({dir.file("TWO.WAV"), dir.file("alias.wav")}).exitCode, 255);
    EXPECT_EQ(readFile(dir.file("two.wav")), before);
}

TEST_F(SegjoinTest, destinationReplacesAFileOfItsNameInAnyCaseAndALinkNotItsTarget) {
    writeFile(dir.file("Prompt.wav"), "old");
    EXPECT_EQ(segjoin({dir.file("one.wav"), dir.file("PROMPT.WAV")}).exitCode, 0);
    EXPECT_FALSE(fs::exists(dir.file("PROMPT.WAV")) &&
                 !fs::equivalent(dir.file("PROMPT.WAV"), dir.file("Prompt.wav")));
    EXPECT_EQ(readWav(dir.file("Prompt.wav")).samples.size(), 3u);

    writeFile(dir.file("target.wav"), "kept");
    fs::create_symlink(dir.file("target.wav"), dir.file("link.wav"));
    EXPECT_EQ(segjoin({dir.file("one.wav"), dir.file("link.wav")}).exitCode, 0);
    EXPECT_EQ(readFile(dir.file("target.wav")), "kept");
    EXPECT_FALSE(fs::is_symlink(dir.file("link.wav")));
    struct stat st;
    ASSERT_EQ(::stat(dir.file("link.wav").c_str(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "a new file's permissions";
}

TEST_F(SegjoinTest, laterSourceThatCannotBeCopiedIsNamed) {
    level(3);
    writeWav(dir.file("fast.wav"), {7 << 16}, 16000);
    RunResult r = segjoin({dir.file("one.wav"), dir.file("fast.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, kProgress + "\n" + "wavutils/segjoin(90) : *** TracePosition\n" +
                         "segjoin: unable to copy file: " + dir.file("fast.wav") + "\n");
}

TEST_F(SegjoinTest, unreadableFormatFailsSilentlyAtLevelOne) {
    RunResult r = segjoin({fixturesDir() + "/badformat.wav", dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir.file("out.wav")));

    level(3);
    r = segjoin({fixturesDir() + "/badformat.wav", dir.file("out.wav")});
    EXPECT_EQ(r.out, "wavutils/segjoin(50) : *** TracePosition\n");
}

TEST_F(SegjoinTest, destinationThatCannotBeCreatedIsNamed) {
    level(3);
    std::string dst = dir.file("no-such-folder/out.wav");
    RunResult r = segjoin({dir.file("one.wav"), dst});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, "wavutils/segjoin(55) : *** TracePosition\n"
                     "segjoin: unable to create file: " +
                         dst + "\n");
}

TEST_F(SegjoinTest, firstRunWithoutLevelRaisesItToOneOnce) {
    writeFile(ini, "[TRACE]\nOutputTo=Console\n");
    RunResult r = segjoin({dir.file("two.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "TraceLevel=1\n" + kProgress + "\n");
    EXPECT_NE(readFile(ini).find("Level=1"), std::string::npos);
    EXPECT_NE(readFile(ini).find("OutputTo=Console"), std::string::npos);

    r = segjoin({dir.file("two.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.out, kProgress + "\n");
}

TEST_F(SegjoinTest, unwritableSettingsFileChangesNothingElse) {
    RunResult r = run({binDir() + "/segjoin", dir.file("one.wav"), dir.file("out.wav")},
                      {{"SEGJOIN_TRACE_INI", dir.file("no-such-folder/deeper/trace.ini")}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "TraceLevel=1\n" + kProgress + "\n");
    EXPECT_EQ(readWav(dir.file("out.wav")).samples.size(), 3u);
}

TEST_F(SegjoinTest, percentInPathIsPrintedLiterally) {
    std::string odd = dir.file("100%s %d %n.wav");
    RunResult r = segjoin({odd, dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, "segjoin: unable to open file: " + odd + "\n");
}

TEST_F(SegjoinTest, unknownOutputTargetSilencesOutputButNotTheWork) {
    writeFile(ini, "[TRACE]\nLevel=3\nOutputTo=LPT1\n");
    RunResult r = segjoin({dir.file("one.wav"), dir.file("two.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readWav(dir.file("out.wav")).samples.size(), 4u);
}

} // namespace
