#include "FileLookup.h"

#include "Text.h"

#include <dirent.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace platform {
namespace {

std::mutex listingsMutex;
bool keepListings = false;
std::map<std::string, std::vector<std::string>> listings; // folder -> names; empty if unreadable

// The folder's entry names; false when it cannot be read.
bool listFolder(const std::string& folder, std::vector<std::string>& names) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (dirent* e = ::readdir(dir))
        names.emplace_back(e->d_name);
    ::closedir(dir);
    return true;
}

} // namespace

void keepFolderListings() {
    std::lock_guard<std::mutex> lock(listingsMutex);
    keepListings = true;
}

void forgetFolderListings() {
    std::lock_guard<std::mutex> lock(listingsMutex);
    keepListings = false;
    listings.clear();
}

std::string resolveFileNoCase(const std::string& path) {
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) == 0)
        return path;

    size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return path;

    std::string found;
    int matches = 0;
    auto consider = [&](const char* entry) {
        if (equalsAsciiNoCase(entry, name)) {
            found = entry;
            ++matches;
        }
    };
    bool kept = false;
    {
        std::lock_guard<std::mutex> lock(listingsMutex);
        if (keepListings) {
            auto it = listings.find(folder);
            if (it == listings.end()) {
                it = listings.emplace(folder, std::vector<std::string>{}).first;
                listFolder(folder, it->second);
            }
            for (const std::string& entry : it->second)
                consider(entry.c_str());
            kept = true;
        }
    }
    // A folder read once is compared as it is read: a folder of thousands of recordings
    // costs no copy of their names.
    if (!kept) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return path;
        while (dirent* e = ::readdir(dir))
            consider(e->d_name);
        ::closedir(dir);
    }
    // Two entries that differ only in case: no way to tell which was meant.
    if (matches != 1)
        return path;
    return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
}

} // namespace platform
