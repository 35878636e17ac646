#include "ParentWatch.h"

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>

namespace segjoin {

void endWithParent() {
    const char* value = std::getenv("VELLORAN_PARENT_PID");
    if (!value || !*value)
        return;
    char* end = nullptr;
    const long parent = std::strtol(value, &end, 10);
    if (*end != '\0' || parent <= 0)
        return; // not a process number: not set by velloran
    // Set before the check: a parent that ends after it still sends the signal.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != static_cast<pid_t>(parent))
        ::_exit(255);
}

} // namespace segjoin
