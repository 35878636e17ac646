// The sources of one segjoin run as they will be opened.
#pragma once

#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace segjoin {

struct SourceList {
    std::vector<std::string> paths;               // one per argument, in order
    std::vector<struct stat> files;               // of each distinct source that exists
    std::unordered_map<std::string, off_t> sizes; // by path; absent when it does not exist
};

// Each name as it exists, else in whatever letter case it exists (the segment names come from
// the encoder in any case). A prompt names the same few segment files hundreds of times: each
// distinct name is looked up once and each folder read at most once.
SourceList findSources(char** names, int count);

// True when the destination already exists as one of the sources (same device and inode).
bool destinationIsASource(const char* destination, const SourceList& sources);

} // namespace segjoin
