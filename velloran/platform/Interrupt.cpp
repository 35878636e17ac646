#include "Interrupt.h"

#include <csignal>
#include <string>

namespace platform {
namespace {

// Written by the signal handler: a lock-free atomic int is the only kind of object a handler
// may set. -1: no request; 0: a Cancel; otherwise the signal's number.
volatile std::sig_atomic_t g_request = -1;

void onStopSignal(int signal) {
    if (g_request == signal) {
        // Asked twice: the user wants the program gone now.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_request = signal;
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
    g_request = signal;
}

bool stopRequested() {
    return g_request >= 0;
}

int stopSignal() {
    return g_request > 0 ? static_cast<int>(g_request) : 0;
}

void clearStopRequest() {
    g_request = -1;
}

std::string stopDescription() {
    switch (stopSignal()) {
    case 0:
        return "Stopped";
    case SIGINT:
        return "Stopped by SIGINT";
    case SIGTERM:
        return "Stopped by SIGTERM";
    default:
        return std::string("Stopped by signal ") + std::to_string(stopSignal());
    }
}

int stopExitStatus() {
    return stopSignal() > 0 ? 128 + stopSignal() : 0;
}

Stopped::Stopped() : RuntimeError(err::UserInterrupt, stopDescription()) {}

void throwIfStopRequested() {
    if (stopRequested())
        throw Stopped();
}

} // namespace platform
