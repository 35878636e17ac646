#include "WorkingFolder.h"

#include "Errors.h"
#include "FileBytes.h"
#include "ProgramFiles.h"
#include "ProgramFolder.h"
#include "ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace fs = std::filesystem;

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool sameFolder(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The error every failure to prepare the working folder becomes: what failed, on which path,
// and how to choose another folder.
RuntimeError folderError(const std::string& folder, int number, const std::string& reason,
                         const std::string& path) {
    std::string text = "The working folder cannot be used: " + reason + ": " + path;
    if (path != folder)
        text += " (working folder " + folder + ")";
    text += ". Set " + std::string(kWorkingFolderVariable) + " to a folder you can write.";
    return RuntimeError(number, text);
}

RuntimeError folderError(const std::string& folder, int e, const std::string& path = {}) {
    return folderError(folder, errorFromErrno(e).number(), systemReason(e),
                       path.empty() ? folder : path);
}

// One line of the seeding record: the file's checksum when it was seeded or last followed the
// install, and the installed file's size and change time then (so an unchanged install costs
// one stat per file).
struct SeedEntry {
    std::string checksum;
    long long installedSize = -1;
    long long installedTime = -1; // nanoseconds
};
using SeedRecord = std::map<std::string, SeedEntry>;

long long timeOf(const struct stat& st) {
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

SeedRecord readRecord(const std::string& folder) {
    SeedRecord record;
    std::string bytes;
    try {
        bytes = readFileBytes(folder + "/" + kSeedRecord);
    } catch (const RuntimeError&) {
        return record; // no record: every file already there is the user's
    }
    std::istringstream lines(bytes);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        SeedEntry entry;
        if (fields >> name >> entry.checksum >> entry.installedSize >> entry.installedTime)
            record[name] = entry;
    }
    return record;
}

void writeRecord(const std::string& folder, const SeedRecord& record) {
    std::string text;
    for (const auto& [name, entry] : record)
        text += name + " " + entry.checksum + " " + std::to_string(entry.installedSize) + " " +
                std::to_string(entry.installedTime) + "\n";
    const std::string path = folder + "/" + kSeedRecord;
    if (int e = replaceFile(path, text))
        throw folderError(folder, e, path);
}

// Copies an installed file into the working folder (as a whole, through a temporary) and
// returns its checksum.
std::string copyInstalled(const std::string& folder, const std::string& from,
                          const std::string& to) {
    std::string bytes;
    try {
        bytes = readFileBytes(from);
    } catch (const RuntimeError& e) {
        throw folderError(folder, e.number(),
                          e.systemError() != 0 ? systemReason(e.systemError()) : e.description(),
                          from);
    }
    if (int e = replaceFile(to, bytes))
        throw folderError(folder, e, to);
    return contentChecksum(bytes);
}

void removeTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// An installed data file to seed from: false when the install has none (a build without a
// segment set yet); one that cannot be reached (an install the user may not read) is an error,
// so that seeding never passes over it in silence.
bool installedFile(const std::string& folder, const std::string& path, struct stat& st) {
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return false;
        throw folderError(folder, errno, path);
    }
    return S_ISREG(st.st_mode);
}

// Makes the missing folders of path, each private to the user, as a data folder is made.
void makeFolders(const std::string& folder, const std::string& path) {
    fs::path partial;
    for (const fs::path& part : fs::path(path)) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            throw folderError(folder, errno, partial.string());
    }
}

// Seeds a new working folder: the files are copied into a temporary folder beside it, which
// is then renamed into place. A process that loses the race to another uses the winner's.
void seedNewFolder(const std::string& folder, const std::string& program) {
    const fs::path parent = fs::path(folder).parent_path();
    makeFolders(folder, parent.string());
    std::string pattern = (parent / ".velloran-seed.XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw folderError(folder, errno, parent.string());
    const std::string temporary = pattern;
    try {
        SeedRecord record;
        for (const std::string& name : seededFileNames()) {
            const std::string from = program + "/" + name;
            struct stat st;
            if (!installedFile(folder, from, st))
                continue;
            record[name] = {copyInstalled(folder, from, temporary + "/" + name), st.st_size,
                            timeOf(st)};
        }
        writeRecord(temporary, record);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(temporary.c_str(), 0777 & ~mask);
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) !=
            0) {
            const int e = errno;
            if (e != EEXIST)
                throw folderError(folder, e);
            removeTree(temporary); // another process seeded it first
        }
    } catch (...) {
        removeTree(temporary);
        throw;
    }
}

// Brings an existing working folder up to date with the install: a missing seeded file is
// copied in, and one the user never changed follows a changed installed file.
void followInstall(const std::string& folder, const std::string& program) {
    SeedRecord record = readRecord(folder);
    bool changed = false;
    for (const std::string& name : seededFileNames()) {
        const std::string from = program + "/" + name;
        const std::string to = folder + "/" + name;
        struct stat installed, working;
        if (!installedFile(folder, from, installed))
            continue;
        auto found = record.find(name);
        if (::lstat(to.c_str(), &working) != 0) {
            record[name] = {copyInstalled(folder, from, to), installed.st_size, timeOf(installed)};
            changed = true;
            continue;
        }
        if (found == record.end())
            continue; // a file of the user's own, never seeded
        SeedEntry& entry = found->second;
        if (entry.installedSize == installed.st_size && entry.installedTime == timeOf(installed))
            continue;
        std::string installedSum, workingSum;
        try {
            installedSum = contentChecksum(readFileBytes(from));
            workingSum = contentChecksum(readFileBytes(to));
        } catch (const RuntimeError&) {
            continue; // one that cannot be compared stays as it is
        }
        if (installedSum != entry.checksum && workingSum == entry.checksum) {
            copyInstalled(folder, from, to);
            entry.checksum = installedSum;
        }
        entry.installedSize = installed.st_size;
        entry.installedTime = timeOf(installed);
        changed = true;
    }
    if (changed)
        writeRecord(folder, record);
}

void requireWritableFolder(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        throw folderError(folder, errno);
    if (!S_ISDIR(st.st_mode))
        throw folderError(folder, ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        throw folderError(folder, errno);
}

struct Cached {
    std::string key;
    std::string folder;
};

Cached& cached() {
    static Cached value;
    return value;
}

} // namespace

const std::vector<std::string>& seededFileNames() {
    static const std::vector<std::string> names =
        programFileNames({FileRole::Segment, FileRole::Silence, FileRole::Tic, FileRole::Table});
    return names;
}

void recordInstalledCopies(const std::string& folder,
                           const std::vector<std::pair<std::string, std::string>>& bytesByName) {
    const std::string program = programFolder();
    if (sameFolder(folder, program))
        return;
    SeedRecord record = readRecord(folder);
    if (record.empty())
        return; // not seeded: every file is the user's
    bool changed = false;
    for (const auto& [name, bytes] : bytesByName) {
        const std::string from = program + "/" + name;
        struct stat installed;
        if (!installedFile(folder, from, installed))
            continue;
        std::string installedBytes;
        try {
            installedBytes = readFileBytes(from);
        } catch (const RuntimeError&) {
            continue; // one that cannot be compared stays as it is
        }
        if (installedBytes != bytes)
            continue;
        record[name] = {contentChecksum(bytes), installed.st_size, timeOf(installed)};
        changed = true;
    }
    if (changed)
        writeRecord(folder, record);
}

std::string contentChecksum(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

WorkingFolderPlace locateWorkingFolder() {
    const std::string own = environmentValue(kWorkingFolderVariable);
    if (!own.empty())
        return {fs::absolute(own).lexically_normal().string(),
                WorkingFolderPlace::Source::Environment};
    const std::string program = programFolder();
    if (fileExists(program + "/" + kPortableMarker))
        return {program, WorkingFolderPlace::Source::Portable};
    // A relative XDG_DATA_HOME is invalid and ignored.
    std::string data = environmentValue("XDG_DATA_HOME");
    if (data.empty() || data[0] != '/')
        data = homeFolder() + "/.local/share";
    return {fs::path(data + "/velloran").lexically_normal().string(),
            WorkingFolderPlace::Source::DataHome};
}

void forgetWorkingFolder() {
    cached() = {};
}

std::string workingFolder() {
    // Found once per process for one setting of the program folder and the environment: a
    // relative VELLORAN_HOME means the current folder at the first use.
    const std::string program = programFolder();
    const std::string key = program + '\0' + environmentValue(kWorkingFolderVariable) + '\0' +
                            environmentValue("XDG_DATA_HOME") + '\0' + environmentValue("HOME");
    Cached& cache = cached();
    if (cache.key == key && !cache.folder.empty())
        return cache.folder;

    std::string folder = locateWorkingFolder().path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!sameFolder(folder, program)) {
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0) {
            if (errno != ENOENT)
                throw folderError(folder, errno);
            seedNewFolder(folder, program);
        }
        requireWritableFolder(folder);
        followInstall(folder, program);
    } else {
        requireWritableFolder(folder);
    }
    cache = {key, folder};
    return folder;
}

} // namespace platform
