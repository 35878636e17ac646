#include "SegjoinRun.h"
#include "Errors.h"
#include "Interrupt.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

using namespace testsupport;
using construction::SegjoinRun;

namespace {

// A run whose destination is out, without segjoin: only the process and its destination count.
SegjoinRun runWriting(const std::string& program, const std::string& out) {
    return SegjoinRun({program, out});
}

TEST(SegjoinRun, writesTheFileOfItsExactNameInTheSameFolderWhateverTheWayThere) {
    TempDir dir;
    fs::create_directory(dir.path() / "sub");
    fs::create_directory_symlink(dir.path(), dir.path() / "link");
    SegjoinRun run = runWriting("/bin/true", dir.file("Same.wav"));
    struct Case {
        std::string path;
        bool same;
    };
    const Case cases[] = {
        {dir.file("Same.wav"), true},       {dir.file("SAME.WAV"), false},
        {dir.file("link/Same.wav"), true},  {dir.file("sub/../Same.wav"), true},
        {dir.file("sub/Same.wav"), false},  {dir.file("Same.wav.tmp"), false},
        {dir.file("link/same.wav"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run.writes(c.path), c.same) << c.path;
    run.wait();
}

TEST(SegjoinRun, aFailedRunNamesItsDestinationAndAnUnawaitedOneIsAwaitedWhenItGoes) {
    TempDir dir;
    SegjoinRun failed = runWriting("/bin/false", dir.file("out.wav"));
    try {
        failed.wait();
        FAIL() << "a failed run passed";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), platform::err::SegjoinFailed);
        EXPECT_EQ(e.description(),
                  "segjoin could not build " + dir.file("out.wav") + ": exit status 1");
    }

    const std::string marker = dir.file("done");
    {
        SegjoinRun slow({"/bin/sh", "-c", "sleep 0.2; : > \"$0\"", marker});
        SegjoinRun moved = std::move(slow); // the moved-from object owns no process
    }
    EXPECT_TRUE(fs::exists(marker));
}

TEST(SegjoinRun, aProgramThatCannotStartIsReportedAtOnce) {
    TempDir dir;
    try {
        runWriting(dir.file("absent"), dir.file("out.wav"));
        FAIL() << "a missing program started";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), platform::err::FileNotFound);
    }
}

} // namespace

namespace {

// A run of a script standing in for segjoin: what it writes on standard output, how it ends.
struct FailureCase {
    const char* name;
    std::string script;
    std::string reason; // after "segjoin could not build OUT: "
};

class SegjoinFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SegjoinFailure, theReasonIsSegjoinsLastMessageElseHowItEnded) {
    TempDir dir;
    const std::string out = dir.file("out.wav");
    SegjoinRun run({"/bin/sh", "-c", GetParam().script, out});
    try {
        run.wait();
        FAIL() << "a failed run passed";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), platform::err::SegjoinFailed);
        EXPECT_EQ(e.description(), "segjoin could not build " + out + ": " + GetParam().reason);
    }
}

const std::string kProgress = "i=0; while [ $i -lt 3000 ]; do printf '\\rsegjoin: %d percent "
                              "complete' $((i % 101)); i=$((i+1)); done; ";

INSTANTIATE_TEST_SUITE_P(
    Runs, SegjoinFailure,
    ::testing::Values(
        // Progress records end in a carriage return or in nothing: the message may follow one
        // on its line.
        FailureCase{"afterProgress",
                    "printf '\\rsegjoin: 10 percent complete\\rsegjoin: 100 percent "
                    "completesegjoin: unable to open file: q.wav\\n'; exit 255",
                    "unable to open file: q.wav"},
        FailureCase{"lastOfTwo",
                    "printf 'segjoin: the original of a.wav is kept\\nsegjoin: unable to create "
                    "file: /x/a.wav\\n'; exit 1",
                    "unable to create file: /x/a.wav"},
        FailureCase{"withoutLineEnd", "printf 'segjoin: unable to copy file: b.wav'; exit 1",
                    "unable to copy file: b.wav"},
        // Tens of kilobytes of progress neither hold the run up nor hide its message.
        FailureCase{"longProgress",
                    kProgress + "echo 'segjoin: unable to open file: z.wav'; exit 9",
                    "unable to open file: z.wav"},
        FailureCase{"onlyProgress", kProgress + "exit 255", "exit status 255"},
        FailureCase{"otherOutput", "echo 'trace: hello'; exit 3", "exit status 3"},
        FailureCase{"signal", "kill -KILL $$", "ended by SIGKILL"}),
    [](const auto& p) { return std::string(p.param.name); });

// A stop request from another thread ends a run that is going, before or while it is waited
// for: it is sent SIGTERM and reaped (it would sleep for a minute and then leave its mark
// otherwise), and the wait says it was stopped; a run asked for after the request is not
// started at all.
TEST(SegjoinRun, aStopRequestEndsTheRunAndStartsNoOther) {
    TempDir dir;
    const std::string marker = dir.file("finished");
    SegjoinRun run({"/bin/sh", "-c", "sleep 60; : > \"$0\"", marker});
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // most likely into the wait
        platform::requestStop(SIGTERM);
    });
    try {
        run.wait();
        ADD_FAILURE() << "a stopped run passed";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), platform::err::UserInterrupt);
        EXPECT_EQ(e.description(), "Stopped by SIGTERM");
    }
    stopper.join();
    EXPECT_FALSE(fs::exists(marker));

    try {
        SegjoinRun later({"/bin/sh", "-c", ": > \"$0\"", marker});
        ADD_FAILURE() << "a run started after the stop request";
    } catch (const platform::Stopped& e) {
        EXPECT_EQ(e.description(), "Stopped by SIGTERM");
    }
    platform::clearStopRequest();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(marker));
}

} // namespace
