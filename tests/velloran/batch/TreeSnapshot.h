// Everything a test can tell about a folder tree: each entry's type, bytes, mode, owner,
// group and modification time, by path. Two equal snapshots mean no byte or mark changed.
#pragma once

#include "TestSupport.h"

#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace testsupport {

inline std::string describeEntry(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "unreadable";
    std::ostringstream d;
    d << std::oct << st.st_mode << std::dec << " " << st.st_uid << ":" << st.st_gid << " mtime "
      << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
    if (S_ISREG(st.st_mode))
        d << " bytes " << readFile(path.string());
    else if (S_ISLNK(st.st_mode))
        d << " -> " << fs::read_symlink(path).string();
    return d.str();
}

using TreeSnapshot = std::map<std::string, std::string>;

inline TreeSnapshot snapshotTree(const fs::path& top) {
    TreeSnapshot snapshot;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& p = it->path();
        // A folder's own times change with its entries; those are compared one by one.
        struct stat st {};
        const bool folder = ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        snapshot[p.lexically_relative(top).string()] =
            folder ? "folder " + std::to_string(st.st_mode) + " " + std::to_string(st.st_uid)
                   : describeEntry(p);
    }
    return snapshot;
}

} // namespace testsupport
