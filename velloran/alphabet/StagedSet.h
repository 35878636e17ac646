// A set of files built in a temporary folder inside the folder they are for, and put in place
// only when every one was built: a failed or interrupted build leaves the old set whole, never
// a mix of two rates.
//
// The temporary folder is ".alphabet-build.XXXXXX" in the target folder (the same file system).
// When every file is built, a marker listing them is written into it, and then each file
// replaces its old one through the replace helper, which keeps the old file's mode and owner.
// A run killed among those replacements leaves the marker behind; the next build finishes the
// replacements before it starts (recoverLeftovers). A leftover without the marker was never
// complete and is removed.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace alphabet {

class StagedSet {
  public:
    // Makes the temporary folder in folder; throws a RuntimeError naming the folder when it
    // cannot.
    explicit StagedSet(const std::string& folder);
    // Removes the temporary folder and what it holds, unless a commit stopped part-way (the
    // next build finishes it).
    ~StagedSet();
    StagedSet(const StagedSet&) = delete;
    StagedSet& operator=(const StagedSet&) = delete;

    // Where the files are built.
    const std::string& path() const { return path_; }

    // Copies a file into the temporary folder under name, through convert when one is given
    // (it takes the file's bytes and path). Returns what was written. Throws a RuntimeError
    // naming the file that could not be read or written.
    using Convert = std::function<std::string(const std::string& bytes, const std::string& from)>;
    std::string copyIn(const std::string& from, const std::string& name,
                       const Convert& convert = {}) const;

    // Puts the named files of the temporary folder in their places in the folder. Throws a
    // RuntimeError naming the file that could not be read or replaced.
    void commit(const std::vector<std::string>& names);

    // To be called with the folder locked, so that every leftover is stale: finishes each
    // leftover whose marker says it was complete, removes every other one, and removes the
    // replace helper's temporaries of the named files that a killed run left beside them.
    // Throws a RuntimeError naming the file when a leftover cannot be finished or removed.
    static void recoverLeftovers(const std::string& folder, const std::vector<std::string>& names);

  private:
    std::string folder_;
    std::string path_;
    bool keep_ = false;
};

namespace text {
constexpr const char* kStagingPrefix = ".alphabet-build.";
constexpr const char* kCompleteMarker = ".complete";
} // namespace text

} // namespace alphabet
