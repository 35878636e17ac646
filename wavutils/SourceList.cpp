/*
 * Resolves the arguments to paths, and compares the destination with them by file identity rather
 * than by name.
 */
#include "SourceList.h"

#include "FileLookup.h"

namespace segjoin {

SourceList findSources(char** names, int count) {
    SourceList found;
    platform::NoCaseLookup lookup;
    std::unordered_map<std::string, std::string> seen; // argument -> path
    found.paths.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto it = seen.find(names[i]);
        if (it == seen.end()) {
            struct stat st;
            std::string path = names[i];
            bool exists = ::stat(path.c_str(), &st) == 0;
            if (!exists) {
                path = lookup.resolve(path);
                exists = ::stat(path.c_str(), &st) == 0;
                // A name found in no letter case stays as given, without a size.
                if (!exists)
                    path = names[i];
            }
            // A.WAV and a.wav, with only a.wav on disk, give two paths but one file entry.
            if (exists && found.sizes.emplace(path, st.st_size).second)
                found.files.push_back(st);
            it = seen.emplace(names[i], path).first;
        }
        found.paths.push_back(it->second);
    }
    return found;
}

bool destinationIsASource(const char* destination, const SourceList& sources) {
    struct stat d;
    if (::stat(destination, &d) != 0)
        return false;
    // Hard links and symbolic links to a source match too, whatever their names.
    for (const struct stat& s : sources.files) {
        if (s.st_dev == d.st_dev && s.st_ino == d.st_ino)
            return true;
    }
    return false;
}

} // namespace segjoin
