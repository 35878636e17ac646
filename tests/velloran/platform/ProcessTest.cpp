#include "Process.h"
#include "Errors.h"
#include "FileLookup.h"
#include "Module1.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace {

using Clock = std::chrono::steady_clock;

TEST(Process, waitHonoursTheTimeOutAndWaitsWithoutLimitOnMinusOne) {
    pid_t pid = platform::startProcess({"sleep", "5"}, platform::WindowStyle::Hidden);
    auto start = Clock::now();
    EXPECT_TRUE(Module1::WaitForProcessExit(pid, 100)) << "a time-out still gives true";
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));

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
    const auto deadline = Clock::now() + std::chrono::seconds(5);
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
