/*
 * Warns, before a prompt is built, of names in its folder that differ from it only in letter case.
 * Each folder is listed once, at its first prompt, and the list then grows with the batch's own
 * names.
 */
#include "OutputFolders.h"

#include "ReplaceFile.h"
#include "Text.h"

#include <algorithm>
#include <dirent.h>

namespace batch {

std::string OutputFolders::notePrompt(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto it = names_.find(folder);
    // Temporaries are removed before the listing, so they are not in it. A folder that cannot be
    // opened keeps an empty list and is not read again.
    if (it == names_.end()) {
        platform::removeAbandonedTemporaries(folder);
        it = names_.emplace(folder, std::vector<std::string>{}).first;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(dir))
                it->second.emplace_back(e->d_name);
            ::closedir(dir);
        }
    }
    std::vector<std::string>& names = it->second;
    std::string variants;
    for (const std::string& entry : names) {
        if (entry != name && platform::equalsAsciiNoCase(entry, name))
            variants += (variants.empty() ? "" : ", ") + entry;
    }
    // Added even before the file exists, so that a later "A.wav" is warned about an earlier
    // "a.wav".
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    if (variants.empty())
        return {};
    return "(warning) " + path + ": its folder also holds " + variants +
           ", a name that differs only in letter case";
}

} // namespace batch
