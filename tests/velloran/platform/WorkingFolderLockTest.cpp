#include "WorkingFolderLock.h"

#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "TestSupport.h"
#include "WaitingNotice.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// While another holds the folder, the waiting line is given again and again (a window
// repaints at each), and the lock is taken once it is free; it nests within the process.
TEST(WorkingFolderLock, waitsTellingItRepeatedlyThenHoldsAndNests) {
    TempDir dir;
    ScopedEnv home("VELLORAN_HOME", dir.path().string());
    FolderLockHolder other(dir.path().string());
    ASSERT_TRUE(other.take());

    std::vector<std::string> told;
    {
        platform::WorkingFolderLock lock([&](const std::string& folder) {
            told.push_back(folder);
            if (told.size() == 3)
                other.release();
        });
        EXPECT_EQ(told, std::vector<std::string>(3, dir.path().string()));
        {
            platform::WorkingFolderLock inner([&](const std::string&) { ADD_FAILURE(); });
        }
        EXPECT_FALSE(FolderLockHolder(dir.path().string()).take()); // still held after the inner
    }
    EXPECT_TRUE(FolderLockHolder(dir.path().string()).take());
}

// A waiting notice that throws (a stop while waiting) leaves no depth behind: the next lock is
// the outermost again, holds the folder, and lets it go when it ends.
TEST(WorkingFolderLock, aNoticeThatThrowsLeavesTheProcessWithoutALock) {
    TempDir dir;
    ScopedEnv home("VELLORAN_HOME", dir.path().string());
    {
        FolderLockHolder other(dir.path().string());
        ASSERT_TRUE(other.take());
        EXPECT_THROW(platform::WorkingFolderLock(
                         [](const std::string&) { throw std::runtime_error("stopped"); }),
                     std::runtime_error);
        EXPECT_EQ(platform::WorkingFolderLock::heldDescriptor(), -1);
    }
    {
        platform::WorkingFolderLock lock;
        EXPECT_GE(platform::WorkingFolderLock::heldDescriptor(), 0);
        EXPECT_FALSE(FolderLockHolder(dir.path().string()).take());
    }
    EXPECT_EQ(platform::WorkingFolderLock::heldDescriptor(), -1);
    EXPECT_TRUE(FolderLockHolder(dir.path().string()).take());
}

TEST(WorkingFolderLock, waitingNoticeIsTheHostsProgressLineNamingTheFolder) {
    ScriptedHost host;
    forms::waitingNotice(host)("/opt/velloran");
    ASSERT_EQ(host.progressLines,
              std::vector<std::string>{"Waiting for another construction in /opt/velloran..."});
    EXPECT_TRUE(forms::isWaitingNotice(host.progressLines[0]));
    EXPECT_FALSE(forms::isWaitingNotice("Prompts processed: 1"));
}

} // namespace
