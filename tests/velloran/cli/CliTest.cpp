// The velloran command line, run as a user runs it: from a program folder of its own.
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        copyProgramFolder(dir.path().string());
        fs::create_directory(work.path() / "sub");
    }
    RunResult velloran(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), dir.file("velloran"));
        return run(args,
                   {{"VELLORAN_REGISTRY", dir.file("registry.reg")},
                    {"SEGJOIN_TRACE_INI", dir.file("trace.ini")},
                    {"HOME", work.path().string()}},
                   (work.path() / "sub").string(), input);
    }

    TempDir dir;  // the program folder
    TempDir work; // the caller's home and working folder
};

TEST_F(CliTest, helpVersionAndUsageErrors) {
    RunResult help = velloran({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: velloran"), std::string::npos);
    EXPECT_NE(help.out.find("build [-o FILE]"), std::string::npos);
    EXPECT_NE(help.out.find("alphabet [--rate 45.45|50|75|110]"), std::string::npos);

    RunResult version = velloran({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "velloran 0.1.0\n");

    for (const auto& args :
         std::vector<std::vector<std::string>>{{"frobnicate"},
                                               {"build", "--bogus"},
                                               {"build", "-o"},
                                               {"alphabet", "--rate", "300"},
                                               {"build", "--text-file", "x.txt", "and words"}}) {
        RunResult r = velloran(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.err.find("usage: velloran"), std::string::npos);
    }
}

TEST_F(CliTest, withoutDisplayOrCommandItSaysHowToWorkWithoutAWindow) {
    RunResult r = run({dir.file("velloran")},
                      {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("there is no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("velloran build"), std::string::npos);
}

TEST_F(CliTest, buildPrintsTheDiagnosticLinesAndRecordsTheDictionary) {
    const std::string out = work.file("OUT.wav");
    RunResult r = velloran({"build", "-o", out, "Hi 5"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "File path=" + out + "\nOriginal String=HI 5\nNew Text= HI 5\n\n");
    EXPECT_EQ(r.err, "Done.\n");
    if (haveProgram("minimodem")) {
        EXPECT_EQ(decodeTty(out), " HI 5");
    }
    const std::string registry = readFile(dir.file("registry.reg"));
    EXPECT_NE(registry.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Benchmoor\\Administration "
                            "Tools\\Velloran]"),
              std::string::npos)
        << registry;
    EXPECT_NE(registry.find("\"Dictionary Path\""), std::string::npos) << registry;
}

TEST_F(CliTest, relativeOutputBelongsToTheCallersFolderAndDefaultIsHome) {
    RunResult r = velloran({"build", "--no-translation", "-o", "rel.wav", "A"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string expected = (work.path() / "sub" / "rel.wav").string();
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "File path=" + expected);
    EXPECT_TRUE(fs::exists(expected));

    r = velloran({"build", "B"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(work.path() / "TTYOutput.wav"));
}

TEST_F(CliTest, textFromStandardInputKeepsItsLineBreaks) {
    const std::string out = work.file("lines.wav");
    RunResult r =
        velloran({"build", "--no-translation", "-o", out, "--text-file", "-"}, "one\ntwo 2\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "File path=" + out + "\nOriginal String=ONE\nTWO 2\nNew Text=ONE TWO 2\n\n");
}

TEST_F(CliTest, failuresGiveExitStatusOne) {
    RunResult empty = velloran({"build", "-o", work.file("e.wav")});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.err, "You must first enter some text to convert into TTY/TDD WAV format.\n");

    fs::remove(dir.path() / "h.wav");
    RunResult failed = velloran({"build", "-o", work.file("h.wav"), "h"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.out.find("(error):1002 (segjoin could not build " + work.file("h.wav")),
              std::string::npos)
        << failed.out;
    EXPECT_EQ(failed.err, "The WAV file was not built: " + work.file("h.wav") + "\n");
}

TEST_F(CliTest, alphabetAtFiftyBaudRebuildsTheSetAndTextsDecodeAtThatRate) {
    const auto before = fs::last_write_time(dir.path() / "z.wav");
    RunResult r = velloran({"alphabet", "--rate", "50"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "Done.\n");
    EXPECT_GE(fs::last_write_time(dir.path() / "z.wav"), before);
    EXPECT_EQ(readFile(dir.file("dash.wav")), readFile(dir.file("a.wav")));
    EXPECT_EQ(readWav(dir.file("a.wav")).samples.size(), 8u * 160u);

    const std::string out = work.file("fifty.wav");
    r = velloran({"build", "--no-translation", "-o", out, "CALL 911 NOW"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (haveProgram("minimodem")) {
        EXPECT_EQ(decodeTty(out, "50"), "CALL 911 NOW");
    }
}

} // namespace
