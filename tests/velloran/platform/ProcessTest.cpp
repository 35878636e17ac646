#include "Process.h"
#include "Errors.h"
#include "FileLookup.h"
#include "Interrupt.h"
#include "Module1.h"
#include "TestSupport.h"
#include "WorkingFolderLock.h"

#include <gtest/gtest.h>

#include <fstream>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <pthread.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace {

using Clock = std::chrono::steady_clock;

// The exit status of a child of this test, waited for without limit; -1 when a signal ended it.
int exitStatusOf(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Process, waitHonoursTheTimeOutAndWaitsWithoutLimitOnMinusOne) {
    pid_t pid = platform::startProcess({"sleep", "60"}, platform::WindowStyle::Hidden);
    EXPECT_TRUE(Module1::WaitForProcessExit(pid, 100)) << "a time-out still gives true";
    // It came back at the time-out, not at the end: the process still runs, unreaped.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0);

    ::kill(pid, SIGTERM);
    EXPECT_TRUE(Module1::WaitForProcessExit(pid, -1));
    // Gone and reaped: nothing is left to wait for.
    EXPECT_FALSE(Module1::WaitForProcessExit(pid, -1));
}

TEST(Process, exitStatusIsReadAndArgumentsArriveWhole) {
    TempDir dir;
    const std::string odd = dir.file("two words \"quoted\" $HOME;rm.txt");
    EXPECT_EQ(platform::runHidden({"touch", odd}), 0);
    EXPECT_TRUE(fs::exists(odd));
    EXPECT_EQ(platform::runHidden({"sh", "-c", "exit 3"}), 3);
}

TEST(Process, programThatDoesNotExistIsFileNotFound) {
    try {
        platform::startProcess({"/no/such/program"}, platform::WindowStyle::Hidden);
        FAIL() << "started a missing program";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.description(), "File not found");
    }
    // A program that exists but cannot be run is named.
    TempDir dir;
    writeFile(dir.file("plain"), "#!/bin/sh\n");
    ::chmod(dir.file("plain").c_str(), 0644);
    try {
        platform::startProcess({dir.file("plain")}, platform::WindowStyle::Hidden);
        FAIL() << "started a file that is not executable";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.detail(), "Permission denied: " + dir.file("plain") + " (Permission denied)");
    }
}

// The children of this process that have ended but were never reaped.
int zombieChildren() {
    int zombies = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue; // not a process
        // A process listed a moment ago may be gone by now: its stat then reads as nothing.
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 >= stat.size())
            continue;
        char state = stat[close + 2];
        long parent = std::strtol(stat.c_str() + close + 4, nullptr, 10);
        if (state == 'Z' && parent == ::getpid())
            ++zombies;
    }
    return zombies;
}

TEST(Process, programsStartedWithoutWaitingAreReaped) {
    TempDir dir;
    platform::startDetached({"touch", dir.file("started")});
    platform::startDetached({"true"});
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while ((!fs::exists(dir.file("started")) || zombieChildren() > 0) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(fs::exists(dir.file("started")));
    EXPECT_EQ(zombieChildren(), 0);
    EXPECT_THROW(platform::startDetached({"/no/such/viewer", "x"}), platform::RuntimeError);
}

TEST(Process, remoteSessionIsAnXrdpSession) {
    {
        ScopedEnv session("XRDP_SESSION", "1");
        EXPECT_TRUE(platform::isRemoteSession());
    }
    ScopedEnv none("XRDP_SESSION", nullptr);
    EXPECT_FALSE(platform::isRemoteSession());
}

// Both lookups give the same answers; `resolve` is resolveFileNoCase or a run's lookup.
template <typename Resolve> void expectCaseBlindLookup(Resolve resolve) {
    TempDir dir;
    writeFile(dir.file("FIGS.wav"), "x");
    writeFile(dir.file("ltrs.wav"), "x");
    writeFile(dir.file("LTRS.wav"), "y");
    for (int pass = 0; pass < 2; ++pass) { // the second pass may use a kept listing
        EXPECT_EQ(resolve(dir.file("FIGS.WAV")), dir.file("FIGS.wav"));
        EXPECT_EQ(resolve(dir.file("ltrs.wav")), dir.file("ltrs.wav"));
        // Two candidates: no guessing.
        EXPECT_EQ(resolve(dir.file("Ltrs.WAV")), dir.file("Ltrs.WAV"));
        EXPECT_EQ(resolve(dir.file("none.wav")), dir.file("none.wav"));
        EXPECT_EQ(resolve(dir.file("no/such/FIGS.WAV")), dir.file("no/such/FIGS.WAV"));
    }
}

TEST(FileLookup, namesAreMatchedWithoutRegardToCaseOnlyWhenTheExactOneIsMissing) {
    expectCaseBlindLookup([](const std::string& p) { return platform::resolveFileNoCase(p); });
    platform::NoCaseLookup lookup;
    expectCaseBlindLookup([&](const std::string& p) { return lookup.resolve(p); });
}

TEST(FileLookup, aRunsLookupReadsEachFolderOnce) {
    TempDir dir;
    platform::NoCaseLookup lookup;
    EXPECT_EQ(lookup.resolve(dir.file("LATE.WAV")), dir.file("LATE.WAV"));
    writeFile(dir.file("late.wav"), "x");
    EXPECT_EQ(lookup.resolve(dir.file("LATE.WAV")), dir.file("LATE.WAV"))
        << "the folder was read before the file was made";
    EXPECT_EQ(platform::resolveFileNoCase(dir.file("LATE.WAV")), dir.file("late.wav"));
    platform::NoCaseLookup fresh;
    EXPECT_EQ(fresh.resolve(dir.file("LATE.WAV")), dir.file("late.wav"));
}

} // namespace

namespace {

// What a child was given: its VELLORAN_PARENT_PID, the folders its descriptors name, and its
// ignored and blocked signals (read by a program the shell became, not one it forked).
const char kReportScript[] =
    "{ echo \"parent=${VELLORAN_PARENT_PID:-}\"; "
    "for fd in /proc/$$/fd/*; do [ -d \"$fd\" ] && echo \"folder=$(readlink \"$fd\")\"; done; "
    "} > \"$0\"; exec grep -E '^Sig(Ign|Blk)' /proc/self/status >> \"$0\"";
// The standard signals (1 to 31) of a report's mask line, "SigIgn" or "SigBlk"; the C
// library's own real-time signals are its business.
unsigned long long standardSignals(const std::string& report, const std::string& mask) {
    const size_t at = report.find(mask + ":\t");
    if (at == std::string::npos)
        return ~0ull;
    return std::strtoull(report.c_str() + at + mask.size() + 2, nullptr, 16) & 0x7fffffffull;
}

TEST(Process, hiddenRunsAreTiedToTheProgramAndStartWithDefaultSignals) {
    TempDir home, dir;
    ScopedEnv working("VELLORAN_HOME", home.path().c_str());
    ScopedEnv stale("VELLORAN_PARENT_PID", "1");
    // Whatever this process ignores or blocks is not passed on.
    struct sigaction ignore {
    }, oldInt{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGINT, &ignore, &oldInt);
    sigset_t usr1, oldMask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &usr1, &oldMask);
    {
        platform::WorkingFolderLock lock;
        EXPECT_EQ(platform::runHidden({"/bin/sh", "-c", kReportScript, dir.file("hidden")}), 0);
        // The viewer is the user's own program: tied to nothing.
        const pid_t viewer = platform::startProcess(
            {"/bin/sh", "-c", kReportScript, dir.file("shown")}, platform::WindowStyle::Normal);
        EXPECT_EQ(exitStatusOf(viewer), 0);
    }
    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGINT, &oldInt, nullptr);

    const std::string hidden = readFile(dir.file("hidden"));
    EXPECT_NE(hidden.find("parent=" + std::to_string(::getpid()) + "\n"), std::string::npos)
        << hidden;
    EXPECT_NE(hidden.find("folder=" + fs::canonical(home.path()).string() + "\n"),
              std::string::npos)
        << hidden;
    EXPECT_EQ(standardSignals(hidden, "SigIgn"), 0u) << hidden;
    EXPECT_EQ(standardSignals(hidden, "SigBlk"), 0u) << hidden;

    const std::string shown = readFile(dir.file("shown"));
    EXPECT_NE(shown.find("parent=1\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("folder=" + fs::canonical(home.path()).string()), std::string::npos)
        << shown;
    EXPECT_EQ(standardSignals(shown, "SigIgn"), 0u) << shown;
}

// The lock a run inherited lasts as long as the run: another process cannot take it meanwhile.
TEST(Process, aHiddenRunHoldsTheFolderLockUntilItEnds) {
    TempDir home;
    ScopedEnv working("VELLORAN_HOME", home.path().c_str());
    pid_t pid = -1;
    {
        platform::WorkingFolderLock lock;
        pid = platform::startProcess({"sleep", "1"}, platform::WindowStyle::Hidden);
    }
    const int fd = ::open(home.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock went before the run ended";
    EXPECT_EQ(exitStatusOf(pid), 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

// Another thread asks to stop once the run has said it started: the run is ended (it would
// sleep for a minute otherwise), its output read to the end and the process reaped.
TEST(Process, aStopRequestEndsAHiddenRunAndItsOutputIsRead) {
    platform::HiddenChild child =
        platform::startHiddenCaptured({"/bin/sh", "-c", "echo started; exec sleep 60"});
    std::string output;
    std::promise<void> started;
    std::thread stopper([future = started.get_future()] {
        future.wait_for(std::chrono::seconds(60));
        platform::requestStop(SIGINT);
    });
    const platform::HiddenOutcome outcome =
        platform::awaitHidden(child, [&](std::string_view bytes) {
            const bool first = output.empty();
            output += bytes;
            if (first)
                started.set_value();
        });
    stopper.join();
    platform::clearStopRequest();
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.signal, SIGTERM);
    EXPECT_EQ(output, "started\n");
    EXPECT_FALSE(child.output); // the pipe was closed at the end
    EXPECT_EQ(zombieChildren(), 0);
}

} // namespace
