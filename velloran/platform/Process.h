// Starting programs from an argument vector (never through a shell) and waiting for them.
#pragma once

#include "UniqueFd.h"

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

enum class WindowStyle { Hidden, Normal };

// Starts argv[0] (a path, or a name looked up on PATH) with the rest as its arguments, with
// default signal dispositions and an empty signal mask. Returns the process id; throws a
// RuntimeError (53 when the program does not exist, 75 otherwise) when it cannot start.
//
// Hidden: a run the program waits for (segjoin). Its console input and output go nowhere, it
// finds this process's id in VELLORAN_PARENT_PID (so that it can end itself when this process is
// gone), and it inherits the working folder lock's descriptor when this process holds the lock,
// so that no other construction starts while a run that outlived its owner still writes.
// Normal: a program of the user's own (the viewer), tied to nothing.
pid_t startProcess(const std::vector<std::string>& argv, WindowStyle style);

// A hidden run whose standard output comes back through a pipe (its read end, non-blocking,
// owned by the caller until awaitHidden closes it).
struct HiddenChild {
    pid_t pid = -1;
    UniqueFd output;
};
HiddenChild startHiddenCaptured(const std::vector<std::string>& argv);

// How a hidden run ended.
struct HiddenOutcome {
    int exitStatus = -1;  // 0..255, -1 when a signal ended it
    int signal = 0;       // the signal that ended it, 0 when it exited
    bool stopped = false; // ended by this process because a stop was requested
};

// Waits for a hidden run without limit, handing its output to onOutput as it comes. When a stop
// is requested (see Interrupt.h) the run is sent SIGTERM, given a few seconds to clean up (then
// SIGKILL), and reaped. Closes the output pipe.
HiddenOutcome awaitHidden(HiddenChild& child,
                          const std::function<void(std::string_view)>& onOutput = {});

// Starts a program shown, without waiting; the process is reaped when it ends, so none is
// left behind as a zombie.
void startDetached(const std::vector<std::string>& argv);

// Starts a program hidden, waits for it without limit (ending it when a stop is requested) and
// returns its exit status, -1 when a signal ended it.
int runHidden(const std::vector<std::string>& argv);

// True in a remote desktop session, where the window refuses to run.
bool isRemoteSession();

} // namespace platform
