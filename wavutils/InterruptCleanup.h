// segjoin's temporary output is removed when the run is ended by SIGINT or SIGTERM (Ctrl-C,
// a killed velloran's parent-death signal); the process then ends by that signal as it would
// have without the handler.
#pragma once

#include <csignal>

namespace segjoin {

// Installs the handlers; from then on the file named by removeOnInterrupt is removed on
// SIGINT and SIGTERM.
void installInterruptCleanup();

// The file to remove (copied), or none with nullptr. Called with the signals blocked.
void removeOnInterrupt(const char* path);

// SIGINT and SIGTERM wait while an object of this class lives: a file is made, named for
// removal, put in place or removed as one step.
class InterruptsHeld {
  public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

  private:
    sigset_t saved_; // the mask before
};

} // namespace segjoin
