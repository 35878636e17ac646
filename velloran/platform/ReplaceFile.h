// Replacing a file whole: the new contents are written under a temporary name and take the
// old file's place only when complete, so a reader (or a crash) sees the old file or the new
// one, never a part of either. The new file keeps what the old one was: its mode, and its
// owner and group where the system allows it (root always; another user keeps the group when
// a member of it).
//
// The temporary lies beside the destination as ".NAME.tmp.PID", so that a process finds its
// own leftover by name, or, when asked, as ".NAME.replacing", a name of the destination alone,
// so that any later writer of that destination finds a leftover with one lookup. Its writer
// holds a lock (flock) on it from the moment the name appears until the rename or removal:
// a temporary that nobody holds is a leftover of a writer that is gone. Where the folder cannot be
// written but the file can, the temporary lies in $TMPDIR (else /tmp) and is copied over the file
// in place; the original is kept there until the copy is complete and is put back when it fails.
//
// Plain C++ on the system calls alone: the settings store, segjoin and libgrellon all build it,
// and libgrellon links nothing of velloran.
#pragma once

#include "UniqueFd.h"

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

struct ReplaceOptions {
    // The new file reaches the disk before it takes the old one's place, and the rename after.
    bool sync = false;
    // A symbolic link as destination is followed and its target replaced; the link stays.
    // Otherwise the link itself is replaced by the new file.
    bool throughLinks = false;
    // The temporary is ".NAME.replacing"; a leftover of it whose writer is gone is removed
    // first. While a live writer holds that name, ".NAME.tmp.PID" is used instead.
    bool namedAfterDestination = false;
};

// One replacement: the caller writes the new contents to temporaryPath(), then commit() puts
// them in place. Dropped without a commit, it removes its temporary and changes nothing.
class FileReplacement {
  public:
    explicit FileReplacement(const std::string& destination, ReplaceOptions options = {});
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // 0 when the temporary was made, else the errno that prevented it.
    int error() const { return error_; }
    // Where the new contents go, by name or through descriptor() (open for reading and
    // writing); empty and -1 when error() is set.
    const std::string& temporaryPath() const { return temporary_; }
    int descriptor() const { return fd_.get(); }
    // The file that is replaced: the destination, or the target of its links when followed.
    const std::string& destination() const { return destination_; }

    // Puts the temporary's contents in the destination's place. 0, or the errno of the step
    // that failed; the destination is then as it was and the temporary is gone.
    int commit();
    // After a failed in-place copy whose undoing failed as well: where the original's bytes
    // are kept. Empty otherwise.
    const std::string& keptOriginal() const { return keptOriginal_; }

  private:
    int makeTemporary(mode_t mode);
    void applyOwnerAndMode();
    int copyInPlace(int source);

    std::string destination_;
    std::string temporary_;
    std::string keptOriginal_;
    ReplaceOptions options_;
    UniqueFd fd_; // the temporary, as it was created
    int error_ = 0;
    bool hadFile_ = false; // a regular file stood at the destination: old_ says what it was
    struct stat old_ {};
    bool inPlace_ = false; // the temporary lies elsewhere and is copied over the file
};

// The whole replacement for contents held in memory: 0, or the errno of what failed.
int replaceFile(const std::string& destination, const std::string& contents,
                ReplaceOptions options = {});

// Follows the path's symbolic links to the file they name, which need not exist; 0, or ELOOP
// or another errno when the links cannot be followed.
int followLinks(std::string& path);

// The name of the temporary that process pid makes beside destination (".NAME.tmp.PID" in
// the destination's folder, the name shortened to fit where it is very long).
std::string temporaryBeside(const std::string& destination, pid_t pid);

// The temporary named after the destination alone (".NAME.replacing" beside it).
std::string temporaryNamedAfter(const std::string& destination);

// True when the file name (without a folder) is one of destination's temporaries beside it,
// made by any process.
bool isTemporaryOf(const std::string& destination, const std::string& fileName);

// Removes the temporary at path when it is a leftover: a regular file that no writer holds.
// True when it was removed.
bool removeIfAbandoned(const std::string& path);

// Removes every leftover temporary in the folder (of any destination, in either form) whose
// writer is gone; one read of the folder. The number removed.
int removeAbandonedTemporaries(const std::string& folder);

} // namespace platform
