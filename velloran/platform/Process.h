// Starting programs from an argument vector (never through a shell) and waiting for them.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

enum class WindowStyle { Hidden, Normal };

// Starts argv[0] (a path, or a name looked up on PATH) with the rest as its arguments.
// Hidden: the program's console input and output go nowhere. Returns the process id; throws a
// RuntimeError (53 when the program does not exist, 75 otherwise) when it cannot start.
pid_t startProcess(const std::vector<std::string>& argv, WindowStyle style);

struct ProcessWait {
    bool waited = false; // false: no such process could be waited for
    int exitStatus = -1; // 0..255 as a shell sees it, -1 when unknown, ended by a signal or
                         // still running at the time-out
};

// Waits for a process to end, at most timeoutMs milliseconds (-1: no limit); a time-out
// counts as waited. A child of this process is reaped and its exit status reported.
ProcessWait waitForProcess(pid_t pid, int timeoutMs);

// Starts a program shown, without waiting; the process is reaped when it ends, so none is
// left behind as a zombie.
void startDetached(const std::vector<std::string>& argv);

// Starts a program hidden, waits for it without limit and returns its exit status.
int runHidden(const std::vector<std::string>& argv);

// True in a remote desktop session, where the window refuses to run.
bool isRemoteSession();

} // namespace platform
