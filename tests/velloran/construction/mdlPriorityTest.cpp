#include "mdlPriority.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(mdlPriority, belowNormalIsNiceFiveAndUnknownClassesAreRefused) {
    // In a child, so the test process keeps its own priority.
    pid_t pid = ::fork();
    if (pid == 0) {
        // Started nicer than 5 without the right to go back, the call fails and changes
        // nothing; otherwise it gives nice 5.
        errno = 0;
        const int start = ::getpriority(PRIO_PROCESS, 0);
        const bool set = mdlPriority::SetProcessPriority(mdlPriority::BELOW_NORMAL_PRIORITY_CLASS);
        const int now = ::getpriority(PRIO_PROCESS, 0);
        bool ok = set ? now == 5 : start > 5 && now == start;
        ok =
            ok && !mdlPriority::SetProcessPriority(0x1234) && ::getpriority(PRIO_PROCESS, 0) == now;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
