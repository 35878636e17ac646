#include "FileLookup.h"

#include "Text.h"

#include <dirent.h>
#include <sys/stat.h>

namespace platform {
namespace {

struct SplitPath {
    std::string folder; // with its slash, or "" for a bare name
    std::string name;
};

SplitPath split(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Calls f with each entry name of the folder; false when it cannot be read.
template <typename F> bool forEachEntry(const std::string& folder, F f) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    while (dirent* e = ::readdir(dir))
        f(e->d_name);
    ::closedir(dir);
    return true;
}

// Picks the one entry equal to name without regard to case; two that differ only in case
// leave no way to tell which was meant.
class Match {
  public:
    explicit Match(const std::string& name) : name_(name) {}
    void consider(const char* entry) {
        if (equalsAsciiNoCase(entry, name_)) {
            found_ = entry;
            ++matches_;
        }
    }
    std::string result(const SplitPath& p, const std::string& path) const {
        return matches_ == 1 ? p.folder + found_ : path;
    }

  private:
    const std::string& name_;
    std::string found_;
    int matches_ = 0;
};

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

std::string resolveFileNoCase(const std::string& path) {
    if (path.empty() || exists(path))
        return path;
    const SplitPath p = split(path);
    if (p.name.empty())
        return path;
    // Compared as the folder is read: a folder of thousands of recordings costs no copy of
    // their names.
    Match match(p.name);
    if (!forEachEntry(p.folder, [&](const char* entry) { match.consider(entry); }))
        return path;
    return match.result(p, path);
}

const std::vector<std::string>& NoCaseLookup::namesIn(const std::string& folder) {
    auto it = listings_.find(folder);
    if (it == listings_.end()) {
        it = listings_.emplace(folder, std::vector<std::string>{}).first;
        forEachEntry(folder, [&](const char* entry) { it->second.emplace_back(entry); });
    }
    return it->second;
}

std::string NoCaseLookup::resolve(const std::string& path) {
    if (path.empty() || exists(path))
        return path;
    const SplitPath p = split(path);
    if (p.name.empty())
        return path;
    Match match(p.name);
    for (const std::string& entry : namesIn(p.folder))
        match.consider(entry.c_str());
    return match.result(p, path);
}

} // namespace platform
