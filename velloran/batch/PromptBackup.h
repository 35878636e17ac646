// A backup of the recordings a voicemail conversion replaces or creates, and its restoring.
//
// The backup folder holds each original at its path below the product's root, and a manifest,
// "velloran-backup.txt", that names the root and lists every file: the originals saved (with
// mode, owner, group and times) and the files the conversion created. A line is added only
// once its copy is complete, so a copy that failed part-way is never counted as saved. A file
// already listed is left as it is: across runs into one folder the first original is kept.
//
// Manifest lines ("%" and control bytes in a path are written as %XX):
//   velloran prompt backup 1
//   root /ROOT/
//   original MODE UID GID ATIME_S ATIME_NS MTIME_S MTIME_NS RELATIVE/PATH
//   created RELATIVE/PATH
#pragma once

#include "Errors.h"

#include <set>
#include <string>
#include <vector>

namespace batch {

class PromptBackup {
  public:
    static constexpr const char* kManifestName = "velloran-backup.txt";

    // Opens the backup folder for the product's root (absolute, ending in "/"), making it when
    // missing. Refuses a folder that lies inside one of the trees the conversion walks (or is
    // the root itself), and one that holds the backup of another root: a platform::RuntimeError
    // whose message names the folder and the reason.
    PromptBackup(const std::string& folder, const std::string& root,
                 const std::vector<std::string>& trees);

    // Saves what stands at path (below the root) before the conversion replaces or creates
    // it. Returns an empty string when saved or already saved, else the reason it was not.
    std::string save(const std::string& path);

    const std::string& folder() const { return folder_; }
    std::string manifestPath() const { return folder_ + "/" + kManifestName; }

  private:
    std::string appendLine(const std::string& line);

    std::string folder_;
    std::string root_;
    std::set<std::string> listed_; // relative paths in the manifest
};

// What a restore did: one line per file, and how many could not be put back.
struct RestoreReport {
    std::vector<std::string> done;     // "restored PATH", "removed PATH"
    std::vector<std::string> failures; // "cannot restore PATH: REASON", ...
    long restored = 0;
    long removed = 0;
};

// Puts every original of the backup back (bytes, mode, times, and owner and group where the
// system allows it) and removes the files the conversion created. Throws platform::RuntimeError
// when the manifest cannot be read.
RestoreReport RestorePromptBackup(const std::string& folder);

// The manifest's escaping of a path, and its reverse; exposed for the tests.
std::string EscapeManifestPath(const std::string& path);
std::string UnescapeManifestPath(const std::string& text);

} // namespace batch
