#include "WorkingFolderLock.h"

#include "Errors.h"
#include "WorkingFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

// The process holds one lock however deeply runs nest (a batch runs constructions).
int g_depth = 0;
int g_fd = -1;

} // namespace

WorkingFolderLock::WorkingFolderLock(const std::function<void(const std::string&)>& waiting) {
    if (g_depth++ > 0)
        return;
    std::string folder;
    try {
        folder = workingFolder();
    } catch (const RuntimeError&) {
        return; // a folder that cannot be used is reported by the step that uses it
    }
    // The folder itself is locked, so that a folder the user cannot write is no obstacle.
    g_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_fd < 0)
        return;
    if (::flock(g_fd, LOCK_EX | LOCK_NB) == 0)
        return;
    if (errno != EWOULDBLOCK) {
        ::close(g_fd); // the folder cannot be locked at all: not waited for
        g_fd = -1;
        return;
    }
    // Polled rather than blocked on, so that the caller's window repaints meanwhile.
    for (;;) {
        if (waiting)
            waiting(folder);
        ::usleep(100 * 1000);
        if (::flock(g_fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
            return;
    }
}

WorkingFolderLock::~WorkingFolderLock() {
    if (--g_depth > 0 || g_fd < 0)
        return;
    ::close(g_fd); // releases the lock
    g_fd = -1;
}

int WorkingFolderLock::heldDescriptor() {
    return g_depth > 0 ? g_fd : -1;
}

} // namespace platform
