// velloran stopped by a signal while segjoin runs, and started with signals set by its parent:
// run from a program folder of its own, with the stand-in segjoin holding one run back.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace {

using Clock = std::chrono::steady_clock;

class InterruptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        copyProgramFolder(dir.path().string());
        fs::rename(dir.path() / "segjoin", dir.path() / "segjoin.real");
        fs::copy_file(fixturesDir() + "/segjoin-standin.sh", dir.path() / "segjoin");
        fs::permissions(dir.path() / "segjoin", fs::perms::owner_all);
    }
    void TearDown() override {
        if (child > 0) {
            ::kill(-child, SIGKILL); // the stand-in's wait, should a test leave it
            ::waitpid(child, nullptr, 0);
        }
    }

    // Starts velloran in a process group of its own, its output in files; the run whose
    // destination is `held` waits 30 seconds, and says so by creating the mark first.
    // ignoreChld starts it with SIGCHLD ignored, as a careless parent might.
    void start(const std::vector<std::string>& args, const std::string& held,
               bool ignoreChld = false) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setpgid(0, 0);
            const int out = ::open(work.file("stdout").c_str(), O_WRONLY | O_CREAT, 0644);
            const int err = ::open(work.file("stderr").c_str(), O_WRONLY | O_CREAT, 0644);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            ::setenv("VELLORAN_REGISTRY", dir.file("registry.reg").c_str(), 1);
            ::setenv("SEGJOIN_TRACE_INI", dir.file("trace.ini").c_str(), 1);
            ::setenv("HOME", work.path().c_str(), 1);
            ::setenv("SEGJOIN_STANDIN_SLOW", held.c_str(), 1);
            ::setenv("SEGJOIN_STANDIN_MARK", mark().c_str(), 1);
            ::setenv("SEGJOIN_STANDIN_DELAY", "30", 1);
            ::setenv("SEGJOIN_STANDIN_REPORT", work.file("report").c_str(), 1);
            if (ignoreChld)
                ::signal(SIGCHLD, SIG_IGN);
            std::vector<std::string> argv{dir.file("velloran")};
            argv.insert(argv.end(), args.begin(), args.end());
            std::vector<char*> raw;
            for (std::string& a : argv)
                raw.push_back(a.data());
            raw.push_back(nullptr);
            ::execv(raw[0], raw.data());
            ::_exit(127);
        }
        ::setpgid(child, child); // whichever of the two runs first
    }
    std::string mark() { return work.file("held"); }
    bool waitForMark() {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!fs::exists(mark()) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fs::exists(mark());
    }
    // velloran's exit status; -1 when it did not end within the time or was killed.
    int exitStatus(std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto deadline = Clock::now() + limit;
        int status = 0;
        while (Clock::now() < deadline) {
            if (::waitpid(child, &status, WNOHANG) == child) {
                child = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    // The files of the caller's folder, other than the test's own.
    std::vector<std::string> workFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(work.path())) {
            const std::string name = e.path().filename().string();
            if (name != "stdout" && name != "stderr" && name != "held" && name != "report")
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;  // the program folder, which is the working folder
    TempDir work; // the caller's folder, where the prompts go
    pid_t child = -1;
};

// SIGTERM to velloran, or SIGINT to its whole process group as Ctrl-C on a terminal sends it:
// the held row is rolled back (its old file stays, no temporary is left), the rows before it
// stand, the log says where the batch stopped, and the exit status names the signal.
struct StopCase {
    int signal;
    bool wholeGroup;
    int exitStatus;
    const char* line;
};

class ImportStopTest : public InterruptTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ImportStopTest, aStoppedImportRollsBackTheRowBeingBuiltAndSaysWhere) {
    const StopCase& c = GetParam();
    writeFile(work.file("b.wav"), "the old prompt");
    writeFile(work.file("rows.csv"), "FILE, TEXT\r\na.wav, A\r\nb.wav, Bee\r\nc.wav, C\r\n");
    start({"import-csv", work.file("rows.csv")}, work.file("b.wav"));
    ASSERT_TRUE(waitForMark()) << "the stand-in never held row b back";
    // Row a's run goes on beside b's: the stop comes once it was reaped, which the log shows by
    // b's row line, kept back until then. (A run still going when the stop comes is ended too.)
    const std::string log = dir.file("CSVPromptConstruction.log");
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (readFile(log).find("b.wav, Bee") == std::string::npos && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(c.wholeGroup ? -child : child, c.signal);
    EXPECT_EQ(exitStatus(), c.exitStatus) << readFile(work.file("stderr"));

    EXPECT_EQ(readFile(work.file("b.wav")), "the old prompt");
    EXPECT_EQ(readFile(work.file("a.wav")).substr(0, 4), "RIFF");
    // Row c may have been built while row b's run was held: nothing else is there.
    std::vector<std::string> files = workFiles();
    files.erase(std::remove(files.begin(), files.end(), "c.wav"), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a.wav", "b.wav", "rows.csv"}));
    const std::string written = readFile(log);
    EXPECT_NE(written.find(std::string("\r\n") + c.line + "\r\n"), std::string::npos) << written;
    const std::string err = readFile(work.file("stderr"));
    // The summary counts the rows done, b among them as not good.
    const int good = fs::exists(work.file("c.wav")) ? 2 : 1; // a, and c when it was built
    EXPECT_NE(err.find(" rows processed,  " + std::to_string(good) + " of them were good."),
              std::string::npos)
        << err;
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ImportStopTest,
    ::testing::Values(StopCase{SIGTERM, false, 143, "(error) Stopped by SIGTERM at row 2"},
                      StopCase{SIGINT, true, 130, "(error) Stopped by SIGINT at row 2"}),
    [](const auto& p) { return p.param.signal == SIGTERM ? "SIGTERM" : "SIGINT"; });

TEST_F(InterruptTest, aStoppedBuildLeavesTheOldFileAndExits143) {
    writeFile(work.file("out.wav"), "the old prompt");
    start({"build", "-o", work.file("out.wav"), "HELLO"}, work.file("out.wav"));
    ASSERT_TRUE(waitForMark());
    ::kill(child, SIGTERM);
    EXPECT_EQ(exitStatus(), 143);
    EXPECT_EQ(readFile(work.file("out.wav")), "the old prompt");
    EXPECT_EQ(workFiles(), std::vector<std::string>{"out.wav"});
    EXPECT_NE(readFile(work.file("stdout")).find("(error):18 (Stopped by SIGTERM)"),
              std::string::npos)
        << readFile(work.file("stdout"));
}

// segjoin learns who started it and holds the folder lock with it: killed outright, velloran
// leaves a run whose lock keeps the next construction waiting until that run is gone.
TEST_F(InterruptTest, segjoinKnowsItsParentAndKeepsTheFolderLockAfterAKill) {
    start({"build", "-o", work.file("out.wav"), "HELLO"}, work.file("out.wav"));
    ASSERT_TRUE(waitForMark());
    const std::string report = readFile(work.file("report"));
    EXPECT_NE(report.find("parent=" + std::to_string(child) + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("=" + fs::canonical(dir.path()).string() + "\n"), std::string::npos)
        << report;
    ::kill(child, SIGKILL);
    EXPECT_EQ(exitStatus(), -1);
    const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the orphaned run let go of the folder";
    ::close(fd);
}

// The processes whose command line starts with the given program.
std::vector<pid_t> processesRunning(const std::string& program) {
    std::vector<pid_t> pids;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string cmdline;
        try {
            cmdline = readFile(e.path().string() + "/cmdline");
        } catch (...) {
            continue; // gone meanwhile
        }
        if (cmdline.rfind(program + '\0', 0) == 0)
            pids.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return pids;
}

// The real segjoin, held on a segment that is a FIFO nobody writes: when velloran is killed
// outright, segjoin ends by itself (nothing else would end its wait), leaving neither the
// output nor its temporary.
TEST_F(InterruptTest, aKilledProgramsSegjoinEndsByItselfLeavingNothing) {
    fs::remove(dir.path() / "segjoin");
    fs::rename(dir.path() / "segjoin.real", dir.path() / "segjoin");
    fs::remove(dir.path() / "h.wav");
    ASSERT_EQ(::mkfifo(dir.file("h.wav").c_str(), 0600), 0);
    start({"build", "--no-translation", "-o", work.file("out.wav"), "HI"}, "none");
    const pid_t group = child;
    const std::string segjoin = dir.file("segjoin");
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (processesRunning(segjoin).empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(processesRunning(segjoin).empty()) << "segjoin never started";
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // into its wait for h.wav

    ::kill(child, SIGKILL);
    EXPECT_EQ(exitStatus(), -1);
    deadline = Clock::now() + std::chrono::seconds(60);
    while (!processesRunning(segjoin).empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(processesRunning(segjoin).empty()) << "segjoin outlived the program by a minute";
    ::kill(-group, SIGKILL); // whatever is left, so the test ends
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

// A parent that ignores SIGCHLD would make every run look lost; velloran puts it back.
TEST_F(InterruptTest, aParentThatIgnoresSigchldStillGetsItsFileBuilt) {
    start({"build", "-o", work.file("out.wav"), "HELLO"}, "none", true);
    EXPECT_EQ(exitStatus(), 0) << readFile(work.file("stdout"));
    EXPECT_EQ(readFile(work.file("out.wav")).substr(0, 4), "RIFF");
}

} // namespace
