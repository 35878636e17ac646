#include "OutputGuard.h"

#include "ProgramFiles.h"
#include "ProgramFolder.h"
#include "Text.h"
#include "WorkingFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace construction {
namespace {

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

bool statFolder(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool sameFolder(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A path's folder (the current folder for a bare name) and its file name.
struct Place {
    std::string folder;
    std::string name;
};

Place placeOf(const std::string& path) {
    const std::filesystem::path p(path);
    return {p.has_parent_path() ? p.parent_path().string() : ".", p.filename().string()};
}

bool inFolder(const struct stat& folder, const std::string& otherFolder) {
    struct stat other;
    return statFolder(otherFolder, other) && sameFolder(folder, other);
}

// The program's folders, when they can be found: one that cannot is no output's folder.
bool isProgramOrWorkingFolder(const struct stat& folder) {
    try {
        if (inFolder(folder, platform::programFolder()))
            return true;
        return inFolder(folder, platform::workingFolder());
    } catch (const platform::RuntimeError&) {
        return false;
    }
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

// True when a chain of links passes through /proc's links to a process's open files (as
// /dev/stdout does): those name a descriptor, not a file, and the link that leads there is a
// file of the system. Followed one hop at a time; a chain too long to follow counts too.
bool linksThroughProc(const std::string& path) {
    std::filesystem::path current(path);
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return false;
        const std::filesystem::path folder =
            current.has_parent_path() ? current.parent_path() : std::filesystem::path(".");
        struct statfs fs;
        if (::statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC)
            return true;
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error)
            return false;
        current = target.is_absolute() ? target : folder / target;
    }
    return true;
}

platform::RuntimeError refused(int number, const std::string& why, const std::string& path) {
    return platform::RuntimeError(number, why + ": " + printableName(path));
}

} // namespace

bool hasControlCharacter(const std::string& name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return isControl(static_cast<unsigned char>(c)); });
}

std::string printableName(const std::string& name) {
    std::string shown;
    for (const char c : name) {
        if (isControl(static_cast<unsigned char>(c))) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::optional<platform::RuntimeError> outputRefusal(const std::string& path,
                                                    const std::vector<std::string>& alsoRefused) {
    if (hasControlCharacter(path))
        return refused(platform::err::BadFileNameOrNumber,
                       "the output's name has a control character", path);
    const Place output = placeOf(path);
    struct stat folder;
    if (statFolder(output.folder, folder)) {
        if (isProgramOrWorkingFolder(folder) && platform::isProgramFileName(output.name))
            return refused(platform::err::PathFileAccessError,
                           "the output is one of the program's own files", path);
        for (const std::string& other : alsoRefused) {
            const Place place = placeOf(other);
            if (platform::equalsNoCase(place.name, output.name) && inFolder(folder, place.folder))
                return refused(platform::err::PathFileAccessError,
                               "the output is a file this run reads or writes", path);
        }
    }
    // The output replaces a regular file or a link (never the link's target); anything else
    // would itself be replaced by the WAV file, or written into.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (!S_ISLNK(st.st_mode))
            return refused(platform::err::PathFileAccessError,
                           std::string("the output is ") + kindOf(st.st_mode), path);
        struct stat target;
        if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
            return refused(platform::err::PathFileAccessError,
                           std::string("the output is a link to ") + kindOf(target.st_mode), path);
        if (linksThroughProc(path))
            return refused(platform::err::PathFileAccessError,
                           "the output is a link to a process's open file", path);
    }
    return std::nullopt;
}

void refuseUnsafeOutput(const std::string& path, const std::vector<std::string>& alsoRefused) {
    if (std::optional<platform::RuntimeError> error = outputRefusal(path, alsoRefused))
        throw *error;
}

} // namespace construction
