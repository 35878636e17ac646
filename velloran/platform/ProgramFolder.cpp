/*
 * Derives the program's folder and name from the /proc/self/exe link, and adds helpers for the
 * current folder, file tests and the home folder. The overrides are consulted on each call, ahead
 * of the cached path, so a setter works at any time. Setting an empty string brings the derived
 * value back.
 */
#include "ProgramFolder.h"

#include "Errors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string& overrideFolder() {
    static std::string folder;
    return folder;
}

std::string& overrideName() {
    static std::string name;
    return name;
}

// Read once: a batch asks for the program folder several times for every prompt.
std::string executablePath() {
    static const std::string path = [] {
        char buf[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        // readlink adds no terminator, so the length has to come from n.
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }();
    return path;
}

} // namespace

std::string programName() {
    if (!overrideName().empty())
        return overrideName();
    std::string exe = executablePath();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, keeping the whole string.
    exe = exe.substr(exe.rfind('/') + 1);
    size_t dot = exe.rfind('.');
    // Only the last extension goes ("a.b.c" becomes "a.b"), and a leading dot is not taken for
    // one.
    return dot == std::string::npos || dot == 0 ? exe : exe.substr(0, dot);
}

void setProgramName(const std::string& name) {
    overrideName() = name;
}

std::string programFolder() {
    if (!overrideFolder().empty())
        return overrideFolder();
    std::string exe = executablePath();
    if (exe.empty())
        return ".";
    size_t slash = exe.rfind('/');
    // An executable directly under the root has its slash at 0, where substr would give an empty
    // folder.
    return slash == 0 ? "/" : exe.substr(0, slash);
}

void setProgramFolder(const std::string& folder) {
    overrideFolder() = folder;
}

void changeFolder(const std::string& folder) {
    if (::chdir(folder.c_str()) != 0) {
        // Saved at once, before later calls can change errno.
        int e = errno;
        throw e == ENOENT ? makeError(err::PathNotFound) : errorFromErrno(e);
    }
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

} // namespace platform
