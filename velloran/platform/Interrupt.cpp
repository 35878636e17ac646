#include "Interrupt.h"

#include <atomic>
#include <csignal>
#include <string>

namespace platform {
namespace {

// Written by the signal handler and by any thread (a window's Cancel, a test), read by the
// thread that runs the work: a lock-free atomic is safe in a handler and between threads alike.
// -1: no request; 0: a Cancel; otherwise the signal's number.
std::atomic<int> g_request{-1};
static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may set only lock-free atomics");

void onStopSignal(int signal) {
    if (g_request.load() == signal) {
        // Asked twice: the user wants the program gone now.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_request.store(signal);
}

void catchUnlessIgnored(int signal) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking wait returns with EINTR and looks at the request.
    action.sa_flags = 0;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

void installStopHandlers() {
    catchUnlessIgnored(SIGINT);
    catchUnlessIgnored(SIGTERM);
}

void requestStop(int signal) {
    g_request.store(signal);
}

bool stopRequested() {
    return g_request.load() >= 0;
}

int stopSignal() {
    const int request = g_request.load();
    return request > 0 ? request : 0;
}

void clearStopRequest() {
    g_request.store(-1);
}

std::string stopDescription() {
    const int signal = stopSignal(); // read once: another thread may set it meanwhile
    switch (signal) {
    case 0:
        return "Stopped";
    case SIGINT:
        return "Stopped by SIGINT";
    case SIGTERM:
        return "Stopped by SIGTERM";
    default:
        return std::string("Stopped by signal ") + std::to_string(signal);
    }
}

int stopExitStatus() {
    const int signal = stopSignal();
    return signal > 0 ? 128 + signal : 0;
}

Stopped::Stopped() : RuntimeError(err::UserInterrupt, stopDescription()) {}

void throwIfStopRequested() {
    if (stopRequested())
        throw Stopped();
}

} // namespace platform
