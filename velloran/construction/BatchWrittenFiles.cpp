#include "BatchWrittenFiles.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace construction {
namespace {

namespace fs = std::filesystem;

// The folder entry a build to the path replaces: its folder with every link and dot resolved,
// then its own name. Nothing when the folder cannot be resolved (it does not exist).
std::optional<std::string> folderEntry(const std::string& path) {
    const fs::path p(path);
    const fs::path name = p.filename();
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    std::error_code ec;
    const fs::path folder = fs::canonical(p.has_parent_path() ? p.parent_path() : ".", ec);
    if (ec)
        return std::nullopt;
    return (folder / name).string();
}

} // namespace

void BatchWrittenFiles::add(const std::string& path) {
    paths_.insert(path);
    if (std::optional<std::string> entry = folderEntry(path))
        entries_.insert(std::move(*entry));
}

bool BatchWrittenFiles::contains(const std::string& path) const {
    if (paths_.empty())
        return false;
    if (paths_.count(path))
        return true;
    const std::optional<std::string> entry = folderEntry(path);
    return entry && entries_.count(*entry);
}

void BatchWrittenFiles::clear() {
    paths_.clear();
    entries_.clear();
}

} // namespace construction
