// Stopping a long run cleanly: one process-wide request, set by SIGINT or SIGTERM (through the
// handler a front end installs) or by a plain call (a window's Cancel). The batch loops check it
// between prompts; the wait for a segjoin run checks it and then ends the run, so that the
// prompt being built is rolled back.
#pragma once

#include "Errors.h"

#include <string>

namespace platform {

// Catches SIGINT and SIGTERM as a stop request. A signal that the program inherited as ignored
// stays ignored (a command started in the background of a script ignores SIGINT). A second
// signal of the same kind ends the program at once, as if nothing had caught it.
void installStopHandlers();

// Asks the running work to stop, as the signal would (0: no signal, a Cancel).
void requestStop(int signal = 0);
bool stopRequested();
// The signal that asked to stop, 0 for a Cancel or when no stop was asked for.
int stopSignal();
// Forgets the request: for the next run of a window, and for tests.
void clearStopRequest();

// "Stopped by SIGTERM", "Stopped by SIGINT", or "Stopped" for a Cancel.
std::string stopDescription();

// The exit status of a program stopped by a signal, as a shell reports it (130 for SIGINT,
// 143 for SIGTERM); 0 when no signal asked to stop.
int stopExitStatus();

// The error that a step stopped by the request throws: number 18 ("User interrupt occurred"
// in the system's catalogue), described as stopDescription says.
namespace err {
constexpr int UserInterrupt = 18;
} // namespace err
class Stopped : public RuntimeError {
  public:
    Stopped();
};

// Throws Stopped when a stop was asked for.
void throwIfStopRequested();

} // namespace platform
