#include "ProgramFolder.h"

#include "Errors.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string& overrideFolder() {
    static std::string folder;
    return folder;
}

} // namespace

std::string programFolder() {
    if (!overrideFolder().empty())
        return overrideFolder();
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    std::string exe(buf, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == 0 ? "/" : exe.substr(0, slash);
}

void setProgramFolder(const std::string& folder) {
    overrideFolder() = folder;
}

void changeFolder(const std::string& folder) {
    if (::chdir(folder.c_str()) != 0) {
        int e = errno;
        throw e == ENOENT ? makeError(err::PathNotFound) : errorFromErrno(e);
    }
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace platform
