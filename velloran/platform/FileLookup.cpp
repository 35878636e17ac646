#include "FileLookup.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace platform {

std::string resolveFileNoCase(const std::string& path) {
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) == 0)
        return path;

    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (folder.empty())
        folder = "/";
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return path;

    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return path;
    std::string found;
    int matches = 0;
    while (dirent* e = ::readdir(dir)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            ++matches;
        }
    }
    ::closedir(dir);
    // Two entries that differ only in case: no way to tell which was meant.
    if (matches != 1)
        return path;
    return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
}

} // namespace platform
