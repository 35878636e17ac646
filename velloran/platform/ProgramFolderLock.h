// One construction at a time per program folder: constructions, alphabet builds and batch runs
// share the segment set and the chunk files, so each holds an exclusive lock on the folder
// itself while it runs. Another process waits for it; inside one process the lock nests.
#pragma once

#include "Host.h"

#include <functional>
#include <string>

namespace platform {

class ProgramFolderLock {
  public:
    // Takes the lock on the program folder. When another process holds it, waiting(folder)
    // is called once and the lock is awaited. A folder that cannot be locked (it cannot be
    // opened) is not waited for.
    explicit ProgramFolderLock(const std::function<void(const std::string& folder)>& waiting = {});
    ~ProgramFolderLock();
    ProgramFolderLock(const ProgramFolderLock&) = delete;
    ProgramFolderLock& operator=(const ProgramFolderLock&) = delete;
};

// What a window says while it waits: a progress line naming the folder (shown on a terminal
// by the command line).
std::function<void(const std::string& folder)> waitingNotice(forms::Host& host);

} // namespace platform
