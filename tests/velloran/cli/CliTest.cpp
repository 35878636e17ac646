// The velloran command line, run as a user runs it: from a program folder of its own.
#include "../batch/TreeSnapshot.h"
#include "TestSupport.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <regex>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace {

// The closing box of a construction that a TTY would not show as typed.
const char kMisreadBox[] = "The WAV file was built, but a TTY does not show the text as typed: ";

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
    EXPECT_NE(help.out.find("alphabet [--rate 45.45|50|75|110] [--encoding pcm16|ulaw|alaw]"),
              std::string::npos);
    EXPECT_NE(help.out.find(
                  "import-csv [--no-translation] [--verify] [--tty-rate 45.45|50] [--view-log]"),
              std::string::npos);
    EXPECT_NE(help.out.find("vantor-prompts [--language CODE]"), std::string::npos);
    // The copied program folder is portable: its own working folder, named last.
    const std::string last = "\nWorking folder: " + dir.path().string() + " (the program folder)\n";
    ASSERT_GE(help.out.size(), last.size());
    EXPECT_EQ(help.out.substr(help.out.size() - last.size()), last);

    RunResult version = velloran({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("velloran ") + velloran::kVersion + "\n");

    for (const auto& args :
         std::vector<std::vector<std::string>>{{"frobnicate"},
                                               {"build", "--bogus"},
                                               {"build", "-o"},
                                               {"alphabet", "--rate", "300"},
                                               {"alphabet", "--encoding", "mp3"},
                                               {"alphabet", "--encoding"},
                                               {"vantor-prompts", "--language"},
                                               {"vantor-prompts", "--frob"},
                                               {"build", "--text-file", "x.txt", "and words"}}) {
        RunResult r = velloran(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.err.find("usage: velloran"), std::string::npos);
    }
}

// The options a usage text names: each word that starts with one or two dashes and a letter.
std::vector<std::string> optionsNamedIn(const std::string& usage) {
    std::vector<std::string> options;
    const std::regex option("(^|[^A-Za-z0-9_-])(--?[a-z][a-z0-9-]*)");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it)
        if (std::find(options.begin(), options.end(), (*it)[2].str()) == options.end())
            options.push_back((*it)[2].str());
    return options;
}

// A command's part of the full usage text: its synopsis lines (two spaces in, starting with
// its name) and the deeper lines that follow them.
std::string partOf(const std::string& usage, const std::string& command) {
    std::istringstream lines(usage);
    std::string line, part, owner;
    while (std::getline(lines, line)) {
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ')
            owner = line.substr(2, line.find(' ', 2) - 2);
        else if (line.empty() || line[0] != ' ')
            owner.clear();
        if (owner == command)
            part += line + "\n";
    }
    return part;
}

// "COMMAND --help" prints that command's part of velloran --help, the program named on each
// synopsis line, on standard output and exits 0; every option it names is one the command
// takes.
TEST_F(CliTest, eachCommandsHelpShowsItsOwnUsageAndOptions) {
    const std::string all = velloran({"--help"}).out;
    struct Case {
        std::string command;
        std::vector<std::string> options; // at least these
    };
    const Case cases[] = {
        {"build", {"-o", "--no-translation", "--verify", "--tty-rate", "--text-file"}},
        {"alphabet", {"--rate", "--encoding", "--status"}},
        {"import-csv", {"--no-translation", "--verify", "--tty-rate", "--view-log"}},
        {"vantor-prompts",
         {"--language", "--force-enx", "--no-translation", "--yes", "--verify", "--tty-rate",
          "--view-log", "--list-languages", "--dry-run", "--backup", "--restore"}},
        {"decode", {"--rate", "--usos", "--verbose"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const RunResult help = velloran({c.command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.err, "");
        // Its lines are those of the full text, the program named on each synopsis line.
        EXPECT_EQ(help.out, "usage:\n" +
                                std::regex_replace(partOf(all, c.command),
                                                   std::regex("(^|\n)  " + c.command + " "),
                                                   "$1  velloran " + c.command + " ") +
                                "\nExit status 2 when the command line was not understood.\n");

        const std::vector<std::string> named = optionsNamedIn(help.out);
        for (const std::string& option : c.options)
            EXPECT_NE(std::find(named.begin(), named.end(), option), named.end()) << option;
        for (const std::string& option : named) {
            const RunResult r = velloran({c.command, option});
            EXPECT_EQ(r.err.find("unknown option " + option), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("unknown argument " + option), std::string::npos) << r.err;
        }
    }
    // Wherever it stands among the options; after "--" it is text.
    EXPECT_EQ(velloran({"build", "-o", work.file("x.wav"), "--help"}).out,
              velloran({"build", "--help"}).out);
    EXPECT_FALSE(fs::exists(work.file("x.wav")));
    RunResult text =
        velloran({"build", "--no-translation", "-o", work.file("h.wav"), "--", "--help"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Original String=--HELP\n"), std::string::npos) << text.out;
}

// A working folder that cannot be made stops every command that builds, before anything is
// done, with a message naming the folder and the variable that moves it.
TEST_F(CliTest, anUnusableWorkingFolderStopsEveryBuildingCommand) {
    writeFile(work.file("plain"), "a file where the folder would be");
    writeFile(work.file("rows.csv"), "FILE, TEXT\r\na.wav, A\r\n");
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"build", "-o", work.file("x.wav"), "HI"},
                                               {"alphabet"},
                                               {"import-csv", work.file("rows.csv")}}) {
        SCOPED_TRACE(args[0]);
        std::vector<std::string> argv{"env", "VELLORAN_HOME=" + work.file("plain") + "/velloran",
                                      dir.file("velloran")};
        argv.insert(argv.end(), args.begin(), args.end());
        RunResult r = run(argv, {{"VELLORAN_REGISTRY", dir.file("registry.reg")}});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(work.file("plain") + "/velloran"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("VELLORAN_HOME"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(work.file("x.wav")));
    EXPECT_FALSE(fs::exists(work.file("a.wav")));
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
    const std::string registry = readFile(dir.file("registry.reg"));
    EXPECT_NE(registry.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Benchmoor\\Administration "
                            "Tools\\Velloran]"),
              std::string::npos)
        << registry;
    EXPECT_NE(registry.find("\"Dictionary Path\""), std::string::npos) << registry;
    EXPECT_EQ(decodeTty(out), " HI 5");
}

// Text pasted from a word processor goes out whole: the shipped character table turns its
// typographic marks into what a TTY can send, so no character is dropped.
TEST_F(CliTest, buildSendsTypographicPunctuationAsTtyCharacters) {
    const std::string out = work.file("closed.wav");
    RunResult r = velloran({"build", "-o", out, "We\u2019re closed \u2013 call back\u2026"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("(error)"), std::string::npos) << r.out;
    EXPECT_EQ(decodeTty(out), " WE'RE CLOSED - CALL BACK...");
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

// A text file is decoded as every text file is: byte order mark dropped, Windows-1252
// taken where the bytes are not UTF-8, a CR alone ends a line.
TEST_F(CliTest, textFileIsDecodedAndAFileThatCannotBeReadIsNamed) {
    writeFile(work.file("bom.txt"), "\xEF\xBB\xBFHi\n");
    RunResult r = velloran({"build", "--no-translation", "-o", work.file("bom.wav"), "--text-file",
                            work.file("bom.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Original String=HI\n"), std::string::npos) << r.out;

    writeFile(work.file("ansi.txt"), "caf\xE9\rnext\r\n");
    r = velloran({"build", "--no-translation", "-o", work.file("ansi.wav"), "--text-file",
                  work.file("ansi.txt")});
    EXPECT_NE(r.out.find("Original String=CAF\xC3\x89\nNEXT\n"), std::string::npos) << r.out;

    r = velloran({"build", "-o", work.file("x.wav"), "--text-file", work.path().string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "velloran: cannot read the text file " + work.path().string() + ": it is a folder\n");

    r = velloran({"build", "-o", work.file("x.wav"), "--text-file", work.file("none.txt")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "velloran: cannot read the text file " + work.file("none.txt") +
                         ": File not found (No such file or directory)\n");
    EXPECT_FALSE(fs::exists(work.file("x.wav")));
}

// Words on the command line are decoded as the text of a file is (UTF-8, else Windows-1252;
// CR, LF or CR LF ends a line; no final line end), so the same bytes build the same prompt
// either way.
TEST_F(CliTest, wordsAreDecodedAsATextFileIs) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string decoded; // what a TTY shows of the prompt
    };
    const Case cases[] = {
        {"windows1252", "caf\xE9", " CAFE"},
        {"utf8", "caf\xC3\xA9", " CAFE"},
        {"curlyQuotes1252", "\x93hi\x94", " \"HI\""},
        {"lineEnds", "one\rtwo\n\n", " ONE TWO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(work.file("text.txt"), c.bytes);
        const std::string fromWords = work.file("words.wav"), fromFile = work.file("file.wav");
        const RunResult words = velloran({"build", "-o", fromWords, c.bytes});
        const RunResult file =
            velloran({"build", "-o", fromFile, "--text-file", work.file("text.txt")});
        ASSERT_EQ(words.exitCode, 0) << words.out << words.err;
        ASSERT_EQ(file.exitCode, 0) << file.out << file.err;
        EXPECT_EQ(words.out.substr(words.out.find('\n')), file.out.substr(file.out.find('\n')));
        EXPECT_EQ(words.out.find("(error)"), std::string::npos) << words.out;
        EXPECT_EQ(decodeTty(fromWords), c.decoded);
        EXPECT_EQ(decodeTty(fromFile), c.decoded);
    }
}

TEST_F(CliTest, failuresGiveExitStatusOne) {
    RunResult empty = velloran({"build", "-o", work.file("e.wav")});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.err, "You must first enter some text to convert into TTY/TDD WAV format.\n");

    fs::remove(dir.path() / "h.wav");
    RunResult failed = velloran({"build", "-o", work.file("h.wav"), "h"});
    EXPECT_EQ(failed.exitCode, 1);
    // The segment that is missing names itself.
    EXPECT_NE(failed.out.find("(error):1002 (segjoin could not build " + work.file("h.wav") +
                              ": unable to open file: h.wav)"),
              std::string::npos)
        << failed.out;
    EXPECT_EQ(failed.err, "The WAV file was not built: " + work.file("h.wav") + "\n");
}

TEST_F(CliTest, alphabetAtFiftyBaudRebuildsTheSetAndTextsDecodeAtThatRate) {
    const auto before = fs::last_write_time(dir.path() / "z.wav");
    RunResult r = velloran({"alphabet", "--rate", "50"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err,
              "Done.\nThe prompts will be at 50 baud while the site's TTYs use 45.45 baud.\n");
    EXPECT_GE(fs::last_write_time(dir.path() / "z.wav"), before);
    EXPECT_EQ(readFile(dir.file("dash.wav")), readFile(dir.file("a.wav")));
    EXPECT_EQ(readWav(dir.file("a.wav")).samples.size(), 8u * 160u);

    const std::string out = work.file("fifty.wav");
    r = velloran({"build", "--no-translation", "-o", out, "CALL 911 NOW"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(decodeTty(out, "50"), "CALL 911 NOW");
}

// What a WAV file's format chunk says: format tag, channels, rate, bits a sample.
std::vector<int> formatOf(const std::string& path) {
    const std::string b = readFile(path);
    const auto le = [&b](size_t at, int size) {
        int v = 0;
        for (int i = size - 1; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(b.at(at + static_cast<size_t>(i)));
        return v;
    };
    return {le(20, 2), le(22, 2), le(24, 4), le(34, 2)};
}

// A set built in each encoding at two rates gives prompts in that encoding that decode to their
// text; 16-bit PCM again gives back the install's blank and silences byte for byte.
TEST_F(CliTest, promptsTakeTheEncodingAndRateOfTheSet) {
    struct Case {
        const char* encoding;
        const char* rate;
        int tag;
        int bits;
        const char* soxEncoding;
    };
    const Case cases[] = {
        {"ulaw", "45.45", 7, 8, "u-law"},
        {"alaw", "45.45", 6, 8, "A-law"},
        {"pcm16", "45.45", 1, 16, "Signed Integer PCM"},
        {"ulaw", "50", 7, 8, "u-law"},
        {"alaw", "50", 6, 8, "A-law"},
        {"pcm16", "50", 1, 16, "Signed Integer PCM"},
    };
    const bool decoder = haveProgram("minimodem");
    const bool sox = haveProgram("sox");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " at " + c.rate);
        RunResult r = velloran({"alphabet", "--encoding", c.encoding, "--rate", c.rate});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string out = work.file(std::string(c.encoding) + c.rate + ".wav");
        const std::string text = "CALL 911 NOW";
        r = velloran({"build", "--no-translation", "-o", out, text});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(formatOf(out), (std::vector<int>{c.tag, 1, 8000, c.bits}));
        if (decoder) {
            EXPECT_EQ(decodeTty(out, c.rate), text);
        }
        if (sox) {
            EXPECT_EQ(run({"sox", "--i", "-e", out}).out, std::string(c.soxEncoding) + "\n");
        }
        // The µ-law prompt straight through minimodem as a TTY receiver hears it.
        if (decoder && c.tag == 7 && std::string(c.rate) == "45.45") {
            EXPECT_EQ(run({"minimodem", "--rx", "-q", "-f", out, "tdd"}).out, text);
        }
    }
    RunResult r = velloran({"alphabet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"BlankChar", "silence", "smallsilence"}) {
        EXPECT_TRUE(readFile(dir.file(std::string(name) + ".wav")) ==
                    readFile(binDir() + "/" + name + "-pcm16.wav"))
            << name;
    }
    if (!decoder)
        GTEST_SKIP() << "minimodem is not installed: the prompts' audio was not decoded";
    if (!sox)
        GTEST_SKIP() << "sox is not installed: its reading of the prompts was not checked";
}

// Every file of the folder by name with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] =
            e.is_regular_file() ? readFile(e.path().string()) : std::string("(folder)");
    return files;
}

std::vector<std::string> alphabetLeftovers(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".alphabet-build.", 0) == 0)
            found.push_back(e.path().filename().string());
    return found;
}

// A build killed while its segjoin runs leaves the old set whole, the blank and the silences
// too; the next build removes what it left, and a µ-law set at 50 and a 16-bit one back at
// 45.45 each decode at their rate.
TEST_F(CliTest, aKilledAlphabetBuildLeavesTheOldSetAndTheNextOneSweepsIt) {
    fs::rename(dir.path() / "segjoin", dir.path() / "segjoin.real");
    fs::copy_file(fixturesDir() + "/segjoin-standin.sh", dir.path() / "segjoin");
    fs::permissions(dir.path() / "segjoin", fs::perms::owner_all);
    const std::string held = work.file("held");
    const auto before = snapshot(dir.path());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Its own process group, so that the stand-in it leaves behind can be ended too.
        ::setpgid(0, 0);
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::setenv("VELLORAN_REGISTRY", dir.file("registry.reg").c_str(), 1);
        ::setenv("SEGJOIN_TRACE_INI", dir.file("trace.ini").c_str(), 1);
        ::setenv("HOME", work.path().c_str(), 1);
        ::setenv("SEGJOIN_STANDIN_SLOW", "m.wav", 1);
        ::setenv("SEGJOIN_STANDIN_MARK", held.c_str(), 1);
        ::setenv("SEGJOIN_STANDIN_DELAY", "30", 1);
        const std::string program = dir.file("velloran");
        ::execl(program.c_str(), program.c_str(), "alphabet", "--rate", "50", "--encoding", "ulaw",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(child, child); // whichever of the two runs first
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(held) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool reached = fs::exists(held);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::kill(-child, SIGKILL); // the stand-in's wait
    ASSERT_TRUE(reached) << "the build never reached m.wav";

    // The characters before m were built when it was killed: none of them is in place.
    const auto after = snapshot(dir.path());
    for (const auto& [name, bytes] : before) {
        ASSERT_EQ(after.count(name), 1u) << "removed: " << name;
        EXPECT_TRUE(after.at(name) == bytes) << "changed: " << name;
    }
    EXPECT_EQ(alphabetLeftovers(dir.path()).size(), 1u);

    fs::remove(dir.path() / "segjoin");
    fs::rename(dir.path() / "segjoin.real", dir.path() / "segjoin");
    RunResult r = velloran({"alphabet", "--rate", "50", "--encoding", "ulaw"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(alphabetLeftovers(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(formatOf(dir.file("silence.wav"))[0], 7);
    EXPECT_EQ(readWav(dir.file("m.wav")).samples.size(), 8u * 160u);
    EXPECT_EQ(readWav(dir.file("a.wav")).samples.size(), 8u * 160u);
    ASSERT_EQ(
        velloran({"build", "--no-translation", "-o", work.file("50.wav"), "MAKE 50"}).exitCode, 0);
    r = velloran({"alphabet", "--rate", "45.45"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(
        velloran({"build", "--no-translation", "-o", work.file("45.wav"), "MAKE 45"}).exitCode, 0);
    EXPECT_EQ(decodeTty(work.file("50.wav"), "50"), "MAKE 50");
    EXPECT_EQ(decodeTty(work.file("45.wav")), "MAKE 45");
}

// A user who may not write the (portable) program folder, which is the working folder: one
// error naming the folder, no "Done.", exit status 1, nothing changed.
TEST_F(CliTest, anAlphabetBuildInAFolderTheUserCannotWriteFailsNamingIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the build as another user";
    const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                               "--clear-groups"};
    std::vector<std::string> probe = asNobody;
    probe.push_back("true");
    if (!haveProgram("setpriv") || run(probe).exitCode != 0)
        GTEST_SKIP() << "setpriv cannot run a command as nobody here";
    // Nobody may enter both folders and write only their own.
    fs::permissions(dir.path(), fs::perms(0755));
    fs::permissions(work.path(), fs::perms(0777));
    fs::permissions(work.path() / "sub", fs::perms(0777));
    const auto before = snapshot(dir.path());
    std::vector<std::string> args = asNobody;
    for (const char* a : {"alphabet", "--rate", "50"})
        args.push_back(a);
    args.insert(args.begin() + asNobody.size(), dir.file("velloran"));
    RunResult r = run(args,
                      {{"VELLORAN_REGISTRY", work.file("registry.reg")},
                       {"SEGJOIN_TRACE_INI", work.file("trace.ini")},
                       {"HOME", work.path().string()}},
                      (work.path() / "sub").string());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // One line, whether the folder is found unusable up front or by the build itself.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("Permission denied: " + dir.path().string()), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Done."), std::string::npos) << r.err;
    EXPECT_TRUE(snapshot(dir.path()) == before);
}

TEST_F(CliTest, importCsvBuildsTheRowsAndPrintsTheLogsPath) {
    const std::string csv = work.file("prompts.csv");
    fs::copy_file(fixturesDir() + "/prompts.csv", csv);
    RunResult r = velloran({"import-csv", "--no-translation", "../prompts.csv"});
    // Invalid rows make the run a failure, though every valid row was built.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, dir.file("CSVPromptConstruction.log") + "\n");
    EXPECT_EQ(r.err, "Done.  6 rows processed,  3 of them were good.\n"
                     "Done.  View log file now?\n");
    const std::string log = readFile(dir.file("CSVPromptConstruction.log"));
    EXPECT_NE(log.find("missing/x.wav, Not built\r\n(error) Invalid File name\r\n\r\n"),
              std::string::npos)
        << log;

    writeFile(csv, "FILE, TEXT\r\nall.wav, All good\r\n");
    r = velloran({"import-csv", csv});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "Done.  1 rows processed,  1 of them were good.\n"
                     "Done.  View log file now?\n");
    EXPECT_EQ(decodeTty(work.file("hello.wav")), "HELLO THERE");
    EXPECT_EQ(decodeTty(work.file("all.wav")), " ALL GOOD");
}

TEST_F(CliTest, importCsvRefusesAFileWithoutItsHeader) {
    writeFile(work.file("bad.csv"), "FILE,TEXT\r\na.wav, A\r\n");
    RunResult bad = velloran({"import-csv", work.file("bad.csv")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "The file selected does not have a first line consisting of 'FILE, TEXT' "
                       "and is not considered valid.  Please review the help file for more "
                       "details.\n");
    EXPECT_FALSE(fs::exists(dir.file("CSVPromptConstruction.log")));

    RunResult missing = velloran({"import-csv", work.file("absent.csv")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "velloran: cannot read the CSV file " + work.file("absent.csv") +
                               ": File not found (No such file or directory)\n");
    EXPECT_EQ(velloran({"import-csv"}).exitCode, 2);
    EXPECT_EQ(velloran({"import-csv", "--frob", "x.csv"}).exitCode, 2);
}

// Verifying at the site's rate: a 50-baud alphabet at a 45.45-baud site fails every prompt,
// and the run passes again once the two agree.
TEST_F(CliTest, importCsvVerifyFlagsEveryPromptOfAnAlphabetAtAnotherRate) {
    RunResult r = velloran({"alphabet", "--rate", "50"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err,
              "Done.\nThe prompts will be at 50 baud while the site's TTYs use 45.45 baud.\n");
    const std::string csv = work.file("prompts.csv");
    writeFile(csv, "FILE, TEXT\r\none.wav, Hello there\r\ntwo.wav, Call 555 now\r\n"
                   "three.wav, Press 1\r\n");
    const std::string log = dir.file("CSVPromptConstruction.log");
    auto countReads = [&] {
        const std::string text = readFile(log);
        size_t n = 0;
        for (size_t at = text.find("        (error) A TTY reads: "); at != std::string::npos;
             at = text.find("        (error) A TTY reads: ", at + 1))
            ++n;
        return n;
    };

    r = velloran({"import-csv", "--verify", csv});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "Done.  3 rows processed,  0 of them were good.\n"
                     "Done.  View log file now?\n");
    EXPECT_EQ(countReads(), 3u) << readFile(log);
    // Without --verify the same run counts every prompt good, as before.
    EXPECT_EQ(velloran({"import-csv", csv}).exitCode, 0);

    // The rate for one run; the stored one is left alone.
    r = velloran({"import-csv", "--verify", "--tty-rate", "50", csv});
    EXPECT_EQ(r.exitCode, 0) << readFile(log);
    EXPECT_EQ(countReads(), 0u);
    EXPECT_EQ(velloran({"import-csv", "--verify", csv}).exitCode, 1);

    EXPECT_EQ(velloran({"alphabet", "--rate", "45.45"}).err, "Done.\n");
    r = velloran({"import-csv", "--verify", csv});
    EXPECT_EQ(r.exitCode, 0) << readFile(log);
    EXPECT_EQ(r.err, "Done.  3 rows processed,  3 of them were good.\n"
                     "Done.  View log file now?\n");
}

TEST_F(CliTest, buildVerifyNamesTheCharactersNotSent) {
    const std::string out = work.file("cafe.wav");
    RunResult r =
        velloran({"build", "--verify", "--no-translation", "-o", out, "Caf\u00e9 \u20ac5"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("\n    (error) Not sent: \u00c9 \u20ac\nNew Text=CAF\u00c9 \u20ac5\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("A TTY reads"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, std::string(kMisreadBox) + out + "\n(error) Not sent: \u00c9 \u20ac\n");

    r = velloran({"build", "--verify", "-o", out, "Call 555-1234 now"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.err, "Done.\n");

    EXPECT_EQ(velloran({"build", "--tty-rate", "75", "x"}).exitCode, 2);
    EXPECT_EQ(velloran({"import-csv", "--tty-rate"}).exitCode, 2);
}

TEST_F(CliTest, alphabetStatusDecodesTheSegmentSet) {
    RunResult r = velloran({"alphabet", "--status"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Alphabet: 45.45 baud, 16-bit PCM (" + dir.path().string() + ")\n");
    ASSERT_EQ(velloran({"alphabet", "--rate", "110"}).exitCode, 0);
    EXPECT_EQ(velloran({"alphabet", "--status"}).out,
              "Alphabet: 110 baud, 16-bit PCM (" + dir.path().string() + ")\n");

    // A letter that is not the letter: the rate is not known.
    fs::copy_file(dir.file("b.wav"), dir.file("q.wav"), fs::copy_options::overwrite_existing);
    r = velloran({"alphabet", "--status"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Alphabet: unknown rate, 16-bit PCM (" + dir.path().string() + ")\n");

    fs::remove(dir.file("q.wav"));
    r = velloran({"alphabet", "--status"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("velloran: the alphabet cannot be read: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(dir.file("q.wav")), std::string::npos) << r.err;
    EXPECT_EQ(velloran({"alphabet", "--status", "--rate", "50"}).exitCode, 2);
}

// A voicemail installation under the work folder, configured for ENU and ENX.
class VantorCliTest : public CliTest {
  protected:
    void SetUp() override {
        CliTest::SetUp();
        root = work.path().string() + "/vantor/";
        writeFile(dir.file("registry.reg"),
                  "Windows Registry Editor Version 5.00\n\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\SystemParameters\\1.0]\n"
                  "\"TUI Languages Loaded\"=\"ENU,ENX\"\n\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Kestrune\\1.0]\n"
                  "\"Root Path\"=\"" +
                      root + "\"\n");
        fs::create_directories(root + "localize/prompts/ENU/sub");
        writeFile(root + "localize/prompts/ENU/prompt.ini",
                  "[HelloENU001]\r\nText=Hello\r\n[../../x]\r\nText=Outside\r\n");
        writeFile(root + "localize/prompts/ENU/HELLOENU001.wav", "old");
        writeFile(root + "localize/prompts/ENU/sub/Prompt.INI", "[Sub]\r\nText=Sub prompt\r\n");
    }
    std::string root;
};

TEST_F(VantorCliTest, listLanguagesPrintsWhatTheWindowsListHolds) {
    RunResult r = velloran({"vantor-prompts", "--list-languages"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "ENU\tEnglish (United States)\t1033\t" + root + "localize/prompts/ENU\n" +
                         "ENX\tEnglish (TTY/TDD)\t33801\t" + root + "localize/prompts/ENX\n");
}

TEST_F(VantorCliTest, convertsTheChosenLanguageInPlace) {
    RunResult r = velloran({"vantor-prompts", "--language", "ENU"});
    EXPECT_EQ(r.exitCode, 1) << r.err; // the ../../x prompt was refused
    EXPECT_EQ(r.out, dir.file("VantorPromptConstruction.log") + "\n");
    // The language and its folders before anything changes; the count at the end.
    EXPECT_EQ(r.err, "velloran: converting English (United States) (ENU): " + root +
                         "localize/prompts/ENU and " + root +
                         "localize/DefaultConfiguration/ENU\n"
                         "Done.  View log file now?\n"
                         "velloran: 3 prompts: 2 built, 1 skipped, 0 failed\n");
    const std::string log = readFile(dir.file("VantorPromptConstruction.log"));
    EXPECT_EQ(log.find("Crunching: " + root + "localize/prompts/ENU/sub/Prompt.INI\r\n"), 0u)
        << log;
    EXPECT_NE(log.find("Crunching: " + root + "localize/prompts/ENU/prompt.ini\r\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(work.path() / "x.WAV"));
    EXPECT_FALSE(fs::exists(root + "x.WAV"));
    EXPECT_FALSE(fs::exists(root + "localize/x.WAV"));
    EXPECT_FALSE(fs::exists(root + "localize/prompts/ENU/HelloENU001.WAV"));

    r = velloran({"vantor-prompts", "--language", "ENU", "--force-enx"});
    EXPECT_TRUE(fs::exists(root + "localize/prompts/ENU/HelloENX001.wav"));

    EXPECT_EQ(velloran({"vantor-prompts", "--language", "DEU"}).exitCode, 1);
    // Translation off needs --yes to go on.
    RunResult off = velloran({"vantor-prompts", "--no-translation"});
    EXPECT_EQ(off.exitCode, 1);
    EXPECT_NE(off.err.find("Continue anyway?"), std::string::npos);

    EXPECT_EQ(decodeTty(root + "localize/prompts/ENU/HELLOENU001.wav"), " HELLO");
    EXPECT_EQ(decodeTty(root + "localize/prompts/ENU/sub/Sub.WAV"), " SUB PROMPT");
    EXPECT_EQ(decodeTty(root + "localize/prompts/ENU/HelloENX001.wav"), " HELLO");
}

// The voicemail conversion verifies through the same construction: at a site rate that is not
// the alphabet's, every prompt it builds is counted failed.
TEST_F(VantorCliTest, verifyCountsPromptsAtAnotherRateFailed) {
    RunResult r = velloran({"vantor-prompts", "--language", "ENU", "--verify", "--tty-rate", "50"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("velloran: 3 prompts: 0 built, 1 skipped, 2 failed\n"), std::string::npos)
        << r.err;
    const std::string log = readFile(dir.file("VantorPromptConstruction.log"));
    EXPECT_NE(log.find("    (error) A TTY reads: garbage (the prompt is at 45.45 baud, the site's "
                       "TTYs use 50 baud)\r\n"),
              std::string::npos)
        << log;

    r = velloran({"vantor-prompts", "--language", "ENU", "--verify"});
    EXPECT_NE(r.err.find("velloran: 3 prompts: 2 built, 1 skipped, 0 failed\n"), std::string::npos)
        << r.err;
}

// Constructions that share a program folder take turns: each output holds its own text.
TEST_F(CliTest, simultaneousLongBuildsFromOneFolderKeepTheirOwnTexts) {
    // Long enough for chunk files, which both constructions would otherwise share.
    std::string a, b;
    for (int i = 0; a.size() < 900; ++i)
        a += "ALPHA " + std::to_string(i) + " ";
    for (int i = 0; b.size() < 900; ++i)
        b += "BRAVO " + std::to_string(i) + " ";
    writeFile(work.file("a.txt"), a);
    writeFile(work.file("b.txt"), b);
    for (int round = 0; round < 20; ++round) {
        RunResult ra, rb;
        std::thread other([&] {
            rb = velloran({"build", "--no-translation", "-o", work.file("b.wav"), "--text-file",
                           work.file("b.txt")});
        });
        ra = velloran({"build", "--no-translation", "-o", work.file("a.wav"), "--text-file",
                       work.file("a.txt")});
        other.join();
        ASSERT_EQ(ra.exitCode, 0) << ra.err;
        ASSERT_EQ(rb.exitCode, 0) << rb.err;
        ASSERT_EQ(decodeTty(work.file("a.wav")), a) << "round " << round;
        ASSERT_EQ(decodeTty(work.file("b.wav")), b) << "round " << round;
    }
}

// A build that waits for another process's lock on the folder says so on standard error (a
// file here), on a line of its own and once, builds nothing while it waits, then goes on when
// the lock is free.
TEST_F(CliTest, aBuildWaitingForTheFolderSaysSoOnStandardError) {
    const std::string folder = fs::canonical(dir.path()).string();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const std::string line = "Waiting for another construction in " + folder + "...\n";
    const std::string errors = work.file("stderr");
    RunResult r;
    std::thread build([&] {
        r = run({"/bin/sh", "-c", "exec \"$@\" 2>\"$0\"", errors, dir.file("velloran"), "build",
                 "--no-translation", "-o", work.file("w.wav"), "HI"},
                {{"VELLORAN_REGISTRY", dir.file("registry.reg")},
                 {"SEGJOIN_TRACE_INI", dir.file("trace.ini")},
                 {"HOME", work.path().string()}},
                (work.path() / "sub").string());
    });
    // It has said that it waits: from then on it holds back until the lock is let go.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((!fs::exists(errors) || readFile(errors).find(line) == std::string::npos) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool saidSo = fs::exists(errors) && readFile(errors) == line;
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // three of its looks at the lock
    const bool builtWhileLocked = fs::exists(work.file("w.wav"));
    ::close(fd);
    build.join();
    EXPECT_TRUE(saidSo) << readFile(errors);
    EXPECT_FALSE(builtWhileLocked);
    ASSERT_EQ(r.exitCode, 0) << readFile(errors);
    EXPECT_EQ(readFile(errors), line + "Done.\n");
    EXPECT_TRUE(fs::exists(work.file("w.wav")));
}

// An alphabet build waits for a construction (and the other way round): the segment set it
// leaves decodes.
TEST_F(CliTest, anAlphabetBuildDuringConstructionsLeavesAWorkingSegmentSet) {
    std::string a;
    for (int i = 0; a.size() < 900; ++i)
        a += "CHARLIE " + std::to_string(i) + " ";
    writeFile(work.file("a.txt"), a);
    RunResult built, alphabet;
    std::thread construction([&] {
        built = velloran({"build", "--no-translation", "-o", work.file("a.wav"), "--text-file",
                          work.file("a.txt")});
    });
    alphabet = velloran({"alphabet", "--rate", "45.45"});
    construction.join();
    ASSERT_EQ(alphabet.exitCode, 0) << alphabet.err;
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_EQ(decodeTty(work.file("a.wav")), a);
    RunResult after =
        velloran({"build", "--no-translation", "-o", work.file("after.wav"), "DELTA 42"});
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(decodeTty(work.file("after.wav")), "DELTA 42");
}

TEST_F(CliTest, anOutputThatIsOneOfTheProgramsOwnFilesIsRefused) {
    const std::string before = readFile(dir.file("e.wav"));
    RunResult r = velloran({"build", "-o", dir.file("E.WAV"), "HELLO"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "velloran: the output is one of the program's own files: " +
                         dir.file("E.WAV") + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(dir.file("e.wav")), before);
    EXPECT_FALSE(fs::exists(dir.file("E.WAV")));
    for (const char* own : {"MultiWAVChunk1.wav", "marktic45baud.wav", "smallsilence.wav"})
        EXPECT_EQ(velloran({"build", "-o", dir.file(own), "A"}).exitCode, 1) << own;

    r = velloran({"build", "--no-translation", "-o", work.file("after.wav"), "HELLO"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(decodeTty(work.file("after.wav")), "HELLO");
}

// The command line has no clipboard: the output is not read back, so a long prompt costs
// little memory.
TEST_F(CliTest, aLongBuildStaysSmallInMemory) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "memory is not measured under the address sanitizer";
#endif
    std::string text;
    while (text.size() < 10000)
        text += "CALL 555 1234 ";
    writeFile(work.file("long.txt"), text);
    RunResult r = velloran({"build", "--no-translation", "-o", work.file("long.wav"), "--text-file",
                            work.file("long.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GT(r.maxRssKb, 0);
    EXPECT_LT(r.maxRssKb, 30 * 1024) << "kilobytes at the peak";
}

// A relative Root Path names the tree below the folder the command was started in.
TEST_F(VantorCliTest, aRelativeRootPathBelongsToTheCallersFolder) {
    writeFile(dir.file("registry.reg"),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\SystemParameters\\1.0]\n"
              "\"TUI Languages Loaded\"=\"ENU\"\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Kestrune\\1.0]\n"
              "\"Root Path\"=\"../vantor\"\n");
    writeFile(root + "localize/prompts/ENU/prompt.ini", "[HelloENU001]\r\nText=Hello\r\n");
    RunResult r = velloran({"vantor-prompts"});
    EXPECT_EQ(r.exitCode, 0) << r.err << readFile(dir.file("VantorPromptConstruction.log"));
    const std::string log = readFile(dir.file("VantorPromptConstruction.log"));
    EXPECT_EQ(log.find("Crunching: " + root + "localize/prompts/ENU/sub/Prompt.INI\r\n"), 0u)
        << log;
    EXPECT_NE(readFile(root + "localize/prompts/ENU/HELLOENU001.wav"), "old");
    EXPECT_TRUE(fs::exists(root + "localize/prompts/ENU/sub/Sub.WAV"));
    EXPECT_EQ(decodeTty(root + "localize/prompts/ENU/HELLOENU001.wav"), " HELLO");
}

// What cannot be read is logged under what it concerns and fails the run, which still ends at
// once: a folder that the user may not open, then a prompt.ini that is a FIFO. The prompt
// names are all good, so that only these fail the run.
TEST_F(VantorCliTest, anUnreadableFolderOrPromptIniIsLoggedAndFailsTheRun) {
    writeFile(root + "localize/prompts/ENU/prompt.ini", "[HelloENU001]\r\nText=Hello\r\n");
    const std::string locked = root + "localize/prompts/ENU/locked";
    const std::string fifo = root + "localize/prompts/ENU/fifo/prompt.ini";
    fs::create_directories(locked);
    writeFile(locked + "/prompt.ini", "[Locked]\r\nText=Locked\r\n");

    std::vector<std::string> args = {"timeout",        "60",         dir.file("velloran"),
                                     "vantor-prompts", "--language", "ENU"};
    if (::geteuid() == 0) {
        // Run as nobody, in folders opened to them.
        const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                                   "--clear-groups"};
        std::vector<std::string> probe = asNobody;
        probe.push_back("true");
        if (!haveProgram("setpriv") || run(probe).exitCode != 0)
            GTEST_SKIP() << "setpriv cannot run a command as nobody here";
        for (const fs::path& top : {dir.path(), work.path()}) {
            fs::permissions(top, fs::perms::all, fs::perm_options::add);
            for (const auto& e : fs::recursive_directory_iterator(top))
                if (!e.is_symlink())
                    fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
        }
        args.insert(args.begin(), asNobody.begin(), asNobody.end());
    }
    auto convert = [&] {
        return run(args,
                   {{"VELLORAN_REGISTRY", dir.file("registry.reg")},
                    {"SEGJOIN_TRACE_INI", dir.file("trace.ini")},
                    {"HOME", work.path().string()}},
                   (work.path() / "sub").string());
    };

    fs::permissions(locked, fs::perms::none);
    RunResult r = convert();
    fs::permissions(locked, fs::perms::all);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    std::string log = readFile(dir.file("VantorPromptConstruction.log"));
    EXPECT_NE(log.find("    (error) Folder skipped: Permission denied: " + locked + "\r\n"),
              std::string::npos)
        << log;
    // The rest of the tree was converted.
    EXPECT_TRUE(fs::exists(root + "localize/prompts/ENU/sub/Sub.WAV"));
    EXPECT_FALSE(fs::exists(locked + "/Locked.WAV"));

    fs::create_directories(fs::path(fifo).parent_path());
    fs::permissions(fs::path(fifo).parent_path(), fs::perms::all);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(fifo.c_str(), 0666), 0); // whatever the umask: the run must reach it
    r = convert();
    EXPECT_EQ(r.exitCode, 1) << r.err; // 124 when the run hung and was stopped
    log = readFile(dir.file("VantorPromptConstruction.log"));
    EXPECT_NE(log.find("Crunching: " + fifo +
                       "\r\n    (error) prompt.ini skipped: not a regular file: " + fifo + "\r\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(fs::exists(locked + "/Locked.WAV"));
}

// Runs the command as nobody when the tests run as root, in folders opened to them, so that
// it meets what a normal user meets; as the user itself otherwise.
class VantorAsUserTest : public VantorCliTest {
  protected:
    void SetUp() override {
        VantorCliTest::SetUp();
        if (::geteuid() != 0)
            return;
        asNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        std::vector<std::string> probe = asNobody;
        probe.push_back("true");
        if (!haveProgram("setpriv") || run(probe).exitCode != 0)
            GTEST_SKIP() << "setpriv cannot run a command as nobody here";
    }
    // Hands the trees to nobody (when root): what the voice service would own.
    void openTrees() {
        if (asNobody.empty())
            return;
        for (const fs::path& top : {dir.path(), work.path()}) {
            fs::permissions(top, fs::perms::all, fs::perm_options::add);
            ASSERT_EQ(::lchown(top.c_str(), 65534, 65534), 0);
            for (const auto& e : fs::recursive_directory_iterator(top))
                ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0) << e.path();
        }
    }
    RunResult asUser(std::vector<std::string> args) {
        args.insert(args.begin(), dir.file("velloran"));
        args.insert(args.begin(), asNobody.begin(), asNobody.end());
        return run(args,
                   {{"VELLORAN_REGISTRY", dir.file("registry.reg")},
                    {"SEGJOIN_TRACE_INI", dir.file("trace.ini")},
                    {"HOME", work.path().string()}},
                   (work.path() / "sub").string());
    }
    void setLanguages(const std::string& languages) {
        writeFile(dir.file("registry.reg"),
                  "Windows Registry Editor Version 5.00\n\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\SystemParameters\\1.0]\n"
                  "\"TUI Languages Loaded\"=\"" +
                      languages +
                      "\"\n\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Kestrune\\1.0]\n"
                      "\"Root Path\"=\"" +
                      root + "\"\n");
    }
    std::vector<std::string> asNobody;
};

// "ENU, ENX": the second item keeps its blank and so converts ENU's folder. Asking for ENX,
// or for a code that only matches when trimmed or without regard to case, converts nothing.
TEST_F(VantorAsUserTest, aLanguageIsChosenByExactlyTheFolderItConverts) {
    setLanguages("ENU, ENX");
    openTrees();
    const TreeSnapshot before = snapshotTree(work.path());
    for (const std::string code : {"ENX", "enu", " ENX", "ENU "}) {
        SCOPED_TRACE("'" + code + "'");
        RunResult r = asUser({"vantor-prompts", "--language", code});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "velloran: no configured language converts the folder " + code +
                             "; the configured items:\n"
                             "velloran:   \"ENU\" converts the folder ENU\n"
                             "velloran:   \" ENX\" converts the folder ENU\n");
    }
    EXPECT_EQ(snapshotTree(work.path()), before);
    EXPECT_FALSE(fs::exists(dir.file("VantorPromptConstruction.log")));

    RunResult r = asUser({"vantor-prompts", "--language", "ENU"});
    EXPECT_EQ(r.exitCode, 1) << r.err; // the ../../x prompt
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "velloran: converting English (United States) (ENU): " + root +
                  "localize/prompts/ENU and " + root + "localize/DefaultConfiguration/ENU");
    EXPECT_NE(readFile(root + "localize/prompts/ENU/HELLOENU001.wav"), "old");
}

// A dry run prints what a run would do and changes no byte: not the trees, not the program
// folder (log, settings, chunk files), whoever runs it.
TEST_F(VantorAsUserTest, aDryRunChangesNoByte) {
    openTrees();
    const TreeSnapshot tree = snapshotTree(work.path()), folder = snapshotTree(dir.path());
    RunResult r = asUser({"vantor-prompts", "--language", "ENU", "--dry-run"});
    EXPECT_EQ(r.exitCode, 1) << r.err; // the ../../x prompt would be refused
    EXPECT_EQ(snapshotTree(work.path()), tree);
    EXPECT_EQ(snapshotTree(dir.path()), folder);
    const std::string enu = root + "localize/prompts/ENU";
    EXPECT_EQ(r.out, "create\t" + enu + "/sub/Sub.WAV\tSub prompt\n" + "replace\t" + enu +
                         "/HELLOENU001.wav\tHello\n");
    EXPECT_NE(r.err.find("velloran: (error) Prompt [../../x] skipped: its name is not a file "
                         "name in " +
                         enu + "\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("velloran: dry run: 3 prompts: 1 to replace, 1 to create, 1 skipped; "
                         "nothing was changed\n"),
              std::string::npos)
        << r.err;
}

// --backup, then --restore: the tree as it was, bytes, modes, owners and times, and the file
// the run created gone. A second run into the same folder keeps the first originals.
TEST_F(VantorAsUserTest, backupThenRestoreGivesTheTreeBack) {
    const std::string enu = root + "localize/prompts/ENU";
    writeFile(enu + "/prompt.ini", "[HelloENU001]\r\nText=Hello\r\n");
    ASSERT_EQ(::chmod((enu + "/HELLOENU001.wav").c_str(), 0664), 0);
    openTrees();
    const TreeSnapshot before = snapshotTree(root);
    const std::string backupDir = work.file("backup");

    for (int round = 0; round < 2; ++round) {
        RunResult r = asUser({"vantor-prompts", "--backup", backupDir});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("velloran: originals saved in " + backupDir + "\n"), std::string::npos)
            << r.err;
    }
    EXPECT_NE(readFile(enu + "/HELLOENU001.wav"), "old");
    EXPECT_TRUE(fs::exists(enu + "/sub/Sub.WAV"));
    EXPECT_EQ(readFile(backupDir + "/localize/prompts/ENU/HELLOENU001.wav"), "old");

    RunResult r = asUser({"vantor-prompts", "--restore", backupDir});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // In the order the run met them: the subfolder first.
    EXPECT_EQ(r.out, "removed " + enu + "/sub/Sub.WAV\nrestored " + enu + "/HELLOENU001.wav\n");
    EXPECT_EQ(r.err, "velloran: 1 restored, 1 removed, 0 could not be restored\n");
    EXPECT_EQ(snapshotTree(root), before);

    // A backup folder inside the tree it backs up is refused before anything changes.
    r = asUser({"vantor-prompts", "--backup", enu + "/backup"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("lies inside the prompt tree"), std::string::npos) << r.err;
    EXPECT_EQ(snapshotTree(root), before);
    EXPECT_EQ(asUser({"vantor-prompts", "--restore", work.file("nothing")}).exitCode, 1);
}

// A copy that the user may not write into the backup folder stops that prompt: its recording
// stays as it was, the log says why under its prompt.ini, and the run fails.
TEST_F(VantorAsUserTest, aBackupTheUserCannotWriteLeavesTheRecording) {
    const std::string enu = root + "localize/prompts/ENU";
    writeFile(enu + "/prompt.ini", "[HelloENU001]\r\nText=Hello\r\n");
    const std::string backupDir = work.file("backup");
    openTrees();
    // The backup folder is the user's own and the manifest can be written; the folder for the
    // copies cannot: it is root's, or read-only.
    fs::create_directories(backupDir + "/localize");
    fs::permissions(backupDir, fs::perms::owner_all);
    if (asNobody.empty())
        fs::permissions(backupDir + "/localize", fs::perms::owner_read | fs::perms::owner_exec);
    else
        ASSERT_EQ(::chown(backupDir.c_str(), 65534, 65534), 0);
    RunResult r = asUser({"vantor-prompts", "--backup", backupDir});
    fs::permissions(backupDir + "/localize", fs::perms::owner_all);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(readFile(enu + "/HELLOENU001.wav"), "old");
    EXPECT_TRUE(fs::exists(enu + "/sub/Sub.WAV")); // a new file needs no saved original
    const std::string log = readFile(dir.file("VantorPromptConstruction.log"));
    EXPECT_NE(log.find("Crunching: " + enu +
                       "/prompt.ini\r\n    (error) Prompt [HelloENU001] not built: its backup "
                       "failed: Permission denied: " +
                       backupDir + "/localize/prompts/ENU/HELLOENU001.wav\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(r.err.find("velloran: 2 prompts: 1 built, 0 skipped, 1 failed\n"), std::string::npos)
        << r.err;
}

TEST_F(CliTest, theVoicemailOptionsAreInTheHelpAndMisuseIsAUsageError) {
    const std::string help = velloran({"--help"}).out;
    for (const char* text : {"[--dry-run] [--backup DIR]", "vantor-prompts --restore DIR"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"vantor-prompts", "--backup"},
             {"vantor-prompts", "--backup", ""},
             {"vantor-prompts", "--restore", work.file("b"), "--language", "ENU"},
             {"vantor-prompts", "--dry-run", "--backup", work.file("b")}}) {
        RunResult r = velloran(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_NE(r.err.find("usage: velloran"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(work.file("b")));
}

} // namespace

namespace {

// Every file the program ships, reads or writes is refused as an output, in the program folder
// and in the working folder, and nothing changes there.
TEST_F(CliTest, anOutputNamingAnyFileOfTheProgramChangesNothing) {
    writeFile(dir.file("CSVPromptConstruction.log"), "a log");
    const auto before = snapshot(dir.path());
    for (const char* own :
         {"segjoin", "velloran", "libgrellon.so", "libvelloran_window.so", "velloran.htm",
          "dictionary.txt", "CharReplacement.txt", "CSVPromptConstruction.log", "velloran.portable",
          "velloran-logo.png", "A.WAV", "MultiWAVChunk2.wav"}) {
        RunResult r = velloran({"build", "-o", dir.file(own), "HI"});
        EXPECT_EQ(r.exitCode, 1) << own;
        EXPECT_EQ(r.err, "velloran: the output is one of the program's own files: " +
                             dir.file(own) + "\n");
    }
    // A relative name from the program folder itself.
    RunResult r = run({dir.file("velloran"), "build", "-o", "segjoin", "HI"},
                      {{"VELLORAN_REGISTRY", work.file("registry.reg")},
                       {"SEGJOIN_TRACE_INI", work.file("trace.ini")},
                       {"HOME", work.path().string()}},
                      dir.path().string());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(snapshot(dir.path()) == before);
}

TEST_F(CliTest, anOutputThatIsNoRegularFileOrHasAControlCharacterIsRefused) {
    const std::string fifo = work.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    RunResult r = velloran({"build", "-o", fifo, "HI"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "velloran: the output is a named pipe: " + fifo + "\n");
    struct stat st;
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    fs::create_symlink("/dev/stdout", work.path() / "out.wav");
    r = velloran({"build", "-o", work.file("out.wav"), "HI"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(fs::is_symlink(work.path() / "out.wav"));

    r = velloran({"build", "-o", work.file("bell\a.wav"), "HI"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "velloran: the output's name has a control character: " +
                         work.file("bell\\x07.wav") + "\n");
    EXPECT_FALSE(fs::exists(work.file("bell\a.wav")));
}

// As root a device node could be replaced: one made with mknod in a private folder stays.
TEST_F(CliTest, aCharacterDeviceAsOutputIsRefusedAndStaysADevice) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    TempDir devices;
    fs::permissions(devices.path(), fs::perms::owner_all);
    const std::string node = devices.file("null");
    if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod refused here (a container without the capability)";
    RunResult r = velloran({"build", "-o", node, "HI"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "velloran: the output is a character device: " + node + "\n");
    struct stat st;
    ASSERT_EQ(::lstat(node.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The CSV file is read once: from standard input ("-"), or from a pipe given by name.
TEST_F(CliTest, importCsvReadsStandardInputAndPipesOnce) {
    const std::string rows = "FILE, TEXT\r\none.wav, ONE\r\n";
    RunResult r = velloran({"import-csv", "--no-translation", "-"}, rows);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(work.file("sub/one.wav"))) << "relative to the current folder";

    r = velloran({"import-csv", "--no-translation", "/dev/stdin"},
                 "FILE, TEXT\r\n" + work.file("two.wav") + ", TWO\r\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "Done.  1 rows processed,  1 of them were good.\n"
                     "Done.  View log file now?\n");
    EXPECT_EQ(decodeTty(work.file("sub/one.wav")), "ONE");
    EXPECT_EQ(decodeTty(work.file("two.wav")), "TWO");
}

TEST_F(CliTest, importCsvSaysWhatIsWrongWithTheFile) {
    writeFile(work.file("empty.csv"), "");
    RunResult r = velloran({"import-csv", work.file("empty.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "velloran: the CSV file " + work.file("empty.csv") +
                         " is empty: its first line must be FILE, TEXT\n");
    r = velloran({"import-csv", "-"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "velloran: the CSV file from standard input is empty: its first line must be "
                     "FILE, TEXT\n");
    r = velloran({"import-csv", work.path().string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "velloran: cannot read the CSV file " + work.path().string() + " (it is a folder)\n");
    EXPECT_FALSE(fs::exists(dir.file("CSVPromptConstruction.log")));
}

// A row naming one of the program's files, the CSV itself or the log, or a name with a NUL or
// another control character, is an invalid file name: nothing of it is written.
TEST_F(CliTest, importCsvRowsNamingForbiddenFilesAreInvalid) {
    const auto before = snapshot(dir.path());
    const std::string csv = work.file("rows.csv");
    const std::string rows = "FILE, TEXT\r\n" + dir.file("e.wav") + std::string("\0junk", 5) +
                             ", HI\r\n" + dir.file("segjoin") + ", HI\r\n" +
                             dir.file("dictionary.txt") + ", HI\r\n" +
                             dir.file("csvpromptconstruction.LOG") + ", HI\r\n" +
                             "ROWS.CSV, HI\r\n" + "tab\there.wav, HI\r\n" + "fine.wav, FINE\r\n";
    writeFile(csv, rows);
    RunResult r = velloran({"import-csv", "--no-translation", csv});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "Done.  7 rows processed,  1 of them were good.\n"
                     "Done.  View log file now?\n");
    EXPECT_EQ(readFile(csv), rows);
    const std::string log = readFile(dir.file("CSVPromptConstruction.log"));
    size_t invalid = 0;
    for (size_t at = 0;
         (at = log.find("\r\n(error) Invalid File name\r\n", at)) != std::string::npos; ++at)
        ++invalid;
    EXPECT_EQ(invalid, 6u) << log;
    auto after = snapshot(dir.path());
    // The log, and the settings this test keeps in the program folder, are written.
    for (const char* written :
         {"CSVPromptConstruction.log", "registry.reg", "registry.reg.lock", "trace.ini"})
        after.erase(written);
    EXPECT_TRUE(after == before);
    EXPECT_TRUE(fs::exists(work.file("fine.wav")));
    EXPECT_FALSE(fs::exists(work.file("tab\there.wav")));
}

} // namespace
