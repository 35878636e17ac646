#include "mdlPriority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(mdlPriority, belowNormalIsNiceFiveAndUnknownClassesAreRefused) {
    // In a child, so the test process keeps its own priority.
    pid_t pid = ::fork();
    if (pid == 0) {
        bool ok = mdlPriority::SetProcessPriority(mdlPriority::BELOW_NORMAL_PRIORITY_CLASS) &&
                  ::getpriority(PRIO_PROCESS, 0) == 5 && !mdlPriority::SetProcessPriority(0x1234);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
