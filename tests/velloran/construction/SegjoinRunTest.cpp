#include "SegjoinRun.h"
#include "Errors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(e.description(), "segjoin could not build " + dir.file("out.wav"));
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
