#include "InterruptCleanup.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace segjoin {
namespace {

// Prepared before a signal may come: the handler only reads them.
char g_path[PATH_MAX];
volatile sig_atomic_t g_havePath = 0;

sigset_t interrupts() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Async-signal-safe: unlink, then the signal again with its default action (SA_RESETHAND
// restored it), delivered when the handler returns.
void onInterrupt(int signal) {
    if (g_havePath)
        ::unlink(g_path);
    ::raise(signal);
}

} // namespace

void installInterruptCleanup() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESETHAND;
    action.sa_mask = interrupts(); // one handler at a time
    for (int signal : {SIGINT, SIGTERM}) {
        // A signal ignored by the starting process stays ignored (nohup and the like).
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void removeOnInterrupt(const char* path) {
    g_havePath = 0;
    if (path && std::strlen(path) < sizeof g_path) {
        std::strcpy(g_path, path);
        g_havePath = 1;
    }
}

InterruptsHeld::InterruptsHeld() {
    const sigset_t set = interrupts();
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

InterruptsHeld::~InterruptsHeld() {
    ::sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

} // namespace segjoin
