// velloran decode, and our decoder against minimodem on prompts built at every rate and on
// minimodem's own.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <utility>

using namespace testsupport;

namespace {

// The rates stay strings because one spelling serves as the --rate argument, part of the prompt's
// file name, part of its text and the number looked for in the verbose line; 45.45 must read the
// same in all four.
const char* const kRates[] = {"45.45", "50", "75", "110"};

// One program folder for the suite, with a prompt built at each rate: an alphabet build per
// rate is the slow part.
class DecodeCommandTest : public ::testing::Test {
  protected:
    // The build command is given no rate: it takes the one of the alphabet built just before it in
    // the same folder, so the two calls must stay paired and in this order. A failed assertion
    // returns at once, leaving the remaining prompts unbuilt.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        copyProgramFolder(dir_->path().string());
        for (const char* rate : kRates) {
            ASSERT_EQ(velloran({"alphabet", "--rate", rate}).exitCode, 0) << rate;
            // The text names its own rate, so a prompt read from the wrong file cannot pass. It
            // has to match expected() character for character.
            const RunResult r = velloran({"build", "--no-translation", "-o", prompt(rate),
                                          std::string("RATE ") + rate + ": CALL (555) 010-9999?"});
            ASSERT_EQ(r.exitCode, 0) << rate << r.err;
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // Runs the copied program, with its registry and trace settings kept in the suite's folder. It
    // needs dir_, so it works only between the suite's setup and teardown. The arguments are taken
    // by value because the program's path is put in front of them.
    static RunResult velloran(std::vector<std::string> args) {
        args.insert(args.begin(), dir_->file("velloran"));
        return run(args, {{"VELLORAN_REGISTRY", dir_->file("registry.reg")},
                          {"SEGJOIN_TRACE_INI", dir_->file("trace.ini")}});
    }
    static std::string prompt(const std::string& rate) {
        return dir_->file("prompt" + rate + ".wav");
    }
    static std::string expected(const std::string& rate) {
        return "RATE " + rate + ": CALL (555) 010-9999?";
    }

    // Shared by all the tests, which read the prompts here and put the files they make in a
    // TempDir of their own.
    static TempDir* dir_;
};

TempDir* DecodeCommandTest::dir_ = nullptr;

TEST_F(DecodeCommandTest, findsTheRateOfAPromptBuiltAtEachRate) {
    for (const char* rate : kRates) {
        const RunResult r = velloran({"decode", "--verbose", prompt(rate)});
        EXPECT_EQ(r.exitCode, 0) << rate;
        // With a single file the text stands alone; with several, each line starts with the file's
        // path.
        EXPECT_EQ(r.out, expected(rate) + "\n");
        // rfind from position 0 can match only at the start, so a result of 0 means "begins with".
        EXPECT_EQ(r.err.rfind(prompt(rate) + ": " + rate + " baud, ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("pcm16 at 8000 Hz, 1 channel\n"), std::string::npos) << r.err;
    }
}

TEST_F(DecodeCommandTest, severalFilesPrintALineEachAndAFailureNamesItsFile) {
    TempDir work;
    const std::string silent = work.file("silent.wav");
    writeWav(silent, std::vector<int>(8000, 0));
    const std::string text = work.file("text.wav");
    writeFile(text, "not audio");

    RunResult r = velloran({"decode", "--rate", "110", prompt("110"), prompt("45.45")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Read at 110 baud, the 45.45 prompt is misread: the rate given is the rate used.
    EXPECT_EQ(
        r.out.rfind(prompt("110") + ": " + expected("110") + "\n" + prompt("45.45") + ": ", 0), 0u)
        << r.out;
    // The check above stops after the second file's name. This one shows that its text did not
    // come out right, as it would if --rate gave way to detection.
    EXPECT_NE(r.out, prompt("110") + ": " + expected("110") + "\n" + prompt("45.45") + ": " +
                         expected("45.45") + "\n");

    // The good file stands between two bad ones: the first failure must not stop the run, yet the
    // exit status is still 1. Text goes to stdout and failures to stderr, in argument order.
    r = velloran({"decode", silent, prompt("75"), text});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, prompt("75") + ": " + expected("75") + "\n");
    EXPECT_EQ(r.err, "velloran: no TTY characters in " + silent +
                         "\nvelloran: not a WAV file: " + text + "\n");
}

TEST_F(DecodeCommandTest, usageErrorsExitWithTwo) {
    // In turn: no file, a rate that is not offered, --rate without its value, and an unknown
    // option.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"decode"},
                                               {"decode", "--rate", "300", prompt("50")},
                                               {"decode", "--rate"},
                                               {"decode", "--fast", prompt("50")}}) {
        const RunResult r = velloran(args);
        // The four cases have 1, 4, 2 and 3 arguments, so the size tells which one failed.
        EXPECT_EQ(r.exitCode, 2) << args.size();
        EXPECT_NE(r.err.find("usage: velloran"), std::string::npos);
    }
    // Help that was asked for goes to stdout, while the usage shown after an error goes to stderr.
    const RunResult help = velloran({"--help"});
    EXPECT_NE(help.out.find("decode [--rate 45.45|50|75|110|auto] [--usos] [--verbose] FILE..."),
              std::string::npos);
}

TEST_F(DecodeCommandTest, ourDecoderAndMinimodemReadTheSameTextAtEveryRate) {
    if (!haveProgram("minimodem"))
        GTEST_SKIP() << "minimodem is not installed: the cross-check needs it";
    for (const char* rate : kRates) {
        EXPECT_EQ(decodeTty(prompt(rate), rate), expected(rate)) << rate;
        EXPECT_EQ(decodeTty(prompt(rate), "auto"), expected(rate)) << rate;
        EXPECT_EQ(decodeTtyWithMinimodem(prompt(rate), rate), expected(rate)) << rate;
    }
    // minimodem's own transmitter, at its 48 kHz and at 8 kHz; it leaves out the letters
    // shift after a space, for a receiver that unshifts on space.
    const std::string text = "MINIMODEM 48 AND 8 KHZ: (555) 010-9999? OK; 1/2 $3";
    TempDir work;
    // The empty entry leaves minimodem at its default 48 kHz.
    for (const std::vector<std::string>& rateArgs :
         std::vector<std::vector<std::string>>{{}, {"-R", "8000"}}) {
        const std::string out = work.file("mm.wav");
        std::vector<std::string> argv = {"minimodem", "--tx", "-f", out};
        argv.insert(argv.end(), rateArgs.begin(), rateArgs.end());
        argv.push_back("tdd");
        // The last argument is the text minimodem reads from its standard input and transmits.
        ASSERT_EQ(run(argv, {}, {}, text).exitCode, 0);
        EXPECT_EQ(decodeTtyWithMinimodem(out), text) << rateArgs.size();
        // --usos returns to letters after each space. Without it the "AND" after "48 " would be
        // read in figures, since no shift code precedes it.
        const RunResult ours = velloran({"decode", "--usos", "--verbose", out});
        EXPECT_EQ(ours.out, text + "\n") << rateArgs.size();
        EXPECT_EQ(ours.err.rfind(out + ": 45.45 baud, ", 0), 0u) << ours.err;
        EXPECT_NE(ours.err.find(rateArgs.empty() ? " at 48000 Hz" : " at 8000 Hz"),
                  std::string::npos)
            << ours.err;
    }
}

TEST_F(DecodeCommandTest, findsTheRateOfMinimodemPromptsAtEveryRateAndReadsWhatMinimodemReads) {
    if (!haveProgram("minimodem"))
        GTEST_SKIP() << "minimodem is not installed: its prompts cannot be made";
    TempDir work;
    for (const char* rate : kRates) {
        // 8 kHz with two stop bits, minimodem's own 48 kHz with one and a half.
        for (const auto& [sampleRate, stopBits] :
             std::vector<std::pair<std::string, std::string>>{{"8000", "2"}, {"", "1.5"}}) {
            const std::string text = std::string("MINIMODEM AT ") + rate + ": 1/2 $3 (OK)?";
            const std::string out = work.file("mm.wav");
            std::vector<std::string> argv = {"minimodem", "--tx", "-f", out};
            if (!sampleRate.empty())
                argv.insert(argv.end(), {"-R", sampleRate});
            // Baudot and the 1400 and 1800 Hz tones are spelled out here because the tdd mode used
            // above stands for 45.45 baud only. The rate comes last, as minimodem's positional
            // argument.
            argv.insert(argv.end(),
                        {"--baudot", "-M", "1400", "-S", "1800", "--stopbits", stopBits, rate});
            ASSERT_EQ(run(argv, {}, {}, text).exitCode, 0) << rate;
            const std::string which = std::string(rate) + " baud, " + stopBits + " stop bits";
            const RunResult ours = velloran({"decode", "--usos", "--verbose", out});
            EXPECT_EQ(ours.out, text + "\n") << which;
            EXPECT_EQ(ours.err.rfind(out + ": " + rate + " baud, ", 0), 0u) << which << ours.err;
            // minimodem's receiver, told two stop bits, misreads one and a half: ours does not.
            if (stopBits == "2") {
                EXPECT_EQ(decodeTtyWithMinimodem(out, rate), text) << which;
            }
        }
    }
}

} // namespace
