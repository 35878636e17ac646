// One construction at a time per working folder: constructions, alphabet builds and batch runs
// share the segment set and the chunk files, so each holds an exclusive lock on the folder
// itself while it runs. Another process waits for it; inside one process the lock nests.
#pragma once

#include <functional>
#include <string>

namespace platform {

class WorkingFolderLock {
  public:
    // Takes the lock on the working folder. While another process holds it, waiting(folder)
    // is called at once and again every tenth of a second until the lock is free, so that a
    // window keeps repainting. A folder that cannot be locked (it cannot be opened, or the lock
    // fails for another reason than being held) is not waited for.
    explicit WorkingFolderLock(const std::function<void(const std::string& folder)>& waiting = {});
    ~WorkingFolderLock();
    WorkingFolderLock(const WorkingFolderLock&) = delete;
    WorkingFolderLock& operator=(const WorkingFolderLock&) = delete;

    // The open descriptor that holds the lock, -1 when this process holds none. A segjoin run
    // inherits it: the lock then lasts as long as the run, even one that outlives this process.
    static int heldDescriptor();
};

} // namespace platform
