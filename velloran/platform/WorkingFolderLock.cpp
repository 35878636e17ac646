#include "WorkingFolderLock.h"

#include "Errors.h"
#include "UniqueFd.h"
#include "WorkingFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

// The process's one lock on its working folder, however deeply runs nest (a batch runs
// constructions): the first entry takes it, the last exit lets it go.
class ProcessLock {
  public:
    void enter(const std::function<void(const std::string&)>& waiting) {
        if (depth_++ > 0)
            return;
        try {
            take(waiting);
        } catch (...) {
            // A caller's notice that throws leaves no lock and no depth behind.
            depth_ = 0;
            folder_.reset();
            throw;
        }
    }

    void leave() {
        if (--depth_ == 0)
            folder_.reset(); // closing the descriptor releases the lock
    }

    // The descriptor that holds the lock while a run is inside; -1 otherwise.
    int descriptor() const { return depth_ > 0 ? folder_.get() : -1; }

  private:
    void take(const std::function<void(const std::string&)>& waiting) {
        std::string folder;
        try {
            folder = workingFolder();
        } catch (const RuntimeError&) {
            return; // a folder that cannot be used is reported by the step that uses it
        }
        // The folder itself is locked, so that a folder the user cannot write is no obstacle.
        folder_.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder_)
            return;
        if (::flock(folder_.get(), LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno != EWOULDBLOCK) {
            folder_.reset(); // the folder cannot be locked at all: not waited for
            return;
        }
        // Polled rather than blocked on, so that the caller's window repaints meanwhile.
        for (;;) {
            if (waiting)
                waiting(folder);
            ::usleep(100 * 1000);
            if (::flock(folder_.get(), LOCK_EX | LOCK_NB) == 0 ||
                (errno != EWOULDBLOCK && errno != EINTR))
                return;
        }
    }

    int depth_ = 0;
    UniqueFd folder_;
};

ProcessLock& processLock() {
    static ProcessLock lock;
    return lock;
}

} // namespace

WorkingFolderLock::WorkingFolderLock(const std::function<void(const std::string&)>& waiting) {
    processLock().enter(waiting);
}

WorkingFolderLock::~WorkingFolderLock() {
    processLock().leave();
}

int WorkingFolderLock::heldDescriptor() {
    return processLock().descriptor();
}

} // namespace platform
