/*
 * Saves each prompt file's state before a batch first changes it, and puts those states back on
 * request. A backup is a folder of copies, laid out as below the product's root, with a text
 * manifest that names the root and has one line per file: "original" with its metadata, or
 * "created" for a file that did not exist. The constructor starts or resumes a backup, and save
 * must succeed for a path before that path is written. RestorePromptBackup works from the folder
 * alone, taking the root from the manifest.
 */
#include "PromptBackup.h"

#include "FileBytes.h"
#include "ReplaceFile.h"
#include "UniqueFd.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace batch {
namespace {

namespace fs = std::filesystem;

// The first line of a manifest, compared whole when it is read: with a changed text, existing
// backups would be refused.
const char kHeader[] = "velloran prompt backup 1";

std::string reasonOf(int e) {
    return platform::systemReason(e);
}

// A backup folder or manifest that cannot be used; the text names it and says why.
platform::RuntimeError backupError(const std::string& text) {
    return platform::RuntimeError(platform::err::PathFileAccessError, text);
}

// The same for a system call that failed on path: the text, the path and the system's reason.
platform::RuntimeError backupError(const std::string& text, int e, const std::string& path) {
    return platform::RuntimeError(platform::errorFromErrno(e).number(), text, e, path);
}

// True when path lies inside folder or is folder itself; both absolute and canonical.
bool isWithin(const fs::path& path, const fs::path& folder) {
    // Compared part by part, not as text, so that "/a/bc" does not count as lying inside "/a/b".
    auto p = path.begin();
    for (const fs::path& part : folder) {
        if (p == path.end() || *p != part)
            return false;
        ++p;
    }
    return true;
}

fs::path canonicalOf(const std::string& path) {
    std::error_code ec;
    // The weak form resolves links in the part of the path that exists and accepts a rest that
    // does not, since the backup folder may not have been made yet.
    fs::path c = fs::weakly_canonical(fs::absolute(path), ec);
    if (ec)
        c = fs::absolute(path).lexically_normal();
    // Without its closing separator, so that a folder compares equal however it was named.
    return c.has_filename() ? c : c.parent_path();
}

// The whole of fd written with the bytes of source; 0 or an errno.
int copyBytes(int source, int destination) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(source, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        // write may take fewer bytes than it was given: if 40000 of 65536 go out, the next turn
        // starts at buffer + 40000 with 25536 left.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(destination, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += w;
        }
    }
}

// A regular file opened for reading, never waiting on a FIFO; its status in st.
int openRegular(const std::string& path, struct stat& st, platform::UniqueFd& fd) {
    // O_NOFOLLOW makes a symbolic link fail with ELOOP. Whatever else opens is judged by the
    // descriptor's own status, so the file checked is the file later read; EINVAL stands for one
    // that is not regular.
    platform::UniqueFd opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!opened)
        return errno;
    if (::fstat(opened.get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    fd = std::move(opened);
    return 0;
}

struct Metadata {
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    timespec atime{};
    timespec mtime{};
};

// Sets mode and times, and owner and group where the system allows it; 0 or an errno.
int applyMetadata(const std::string& path, const Metadata& m) {
    // Owner first: changing it may clear the set-id bits that the mode then sets again.
    if (::lchown(path.c_str(), m.uid, m.gid) != 0 && errno != EPERM)
        return errno;
    // The mask drops the file type from st_mode and keeps the permission and set-id bits: 0100644
    // becomes 0644.
    if (::chmod(path.c_str(), m.mode & 07777) != 0)
        return errno;
    const timespec times[2] = {m.atime, m.mtime};
    // Times go last, after the content is written, because writing would set the modification time
    // anew.
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    return 0;
}

// Copies source (open) to destination whole, through a temporary that takes its place only
// when complete, then gives it the metadata; 0 or an errno.
int copyFile(int source, const std::string& destination, const Metadata& m) {
    platform::ReplaceOptions options;
    options.sync = true;
    platform::FileReplacement replacement(destination, options);
    if (replacement.error())
        return replacement.error();
    if (const int e = copyBytes(source, replacement.descriptor()))
        return e;
    if (const int e = replacement.commit())
        return e;
    // Applied by path, so only once the new file stands under its final name. An error here is
    // returned although the content has already been replaced.
    return applyMetadata(destination, m);
}

// Takes count words, each ended by one space, and leaves the remainder in rest with its own
// spaces. For seven words, "644 0 0 50 0 60 0 a b.wav" leaves "a b.wav". With too few spaces the
// result is empty, which the caller detects by its size.
std::vector<std::string> splitWords(const std::string& line, size_t count, std::string& rest) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (words.size() < count) {
        const size_t space = line.find(' ', pos);
        if (space == std::string::npos)
            return {};
        words.push_back(line.substr(pos, space - pos));
        pos = space + 1;
    }
    rest = line.substr(pos);
    return words;
}

// One line of the manifest. For a created file original stays false and the metadata stays zero,
// as there was nothing to save.
struct Entry {
    bool original = false;
    Metadata meta;
    std::string relative;
};

struct Manifest {
    std::string root;
    std::vector<Entry> entries;
};

// Reads the manifest; false when there is none. Throws when it cannot be read or is not a
// manifest.
bool readManifest(const std::string& path, Manifest& manifest) {
    std::string bytes;
    try {
        bytes = platform::readFileBytes(path);
    } catch (const platform::RuntimeError& e) {
        std::error_code ec;
        // Only a missing manifest gives false, which lets the constructor start a new backup. The
        // link's own status is asked for, so a dangling link counts as present and is reported as
        // unreadable.
        if (!fs::exists(fs::symlink_status(path, ec)))
            return false;
        if (e.systemError() != 0)
            throw backupError("cannot read the backup manifest", e.systemError(), path);
        throw backupError("cannot read the backup manifest " + path);
    }
    std::istringstream in(bytes);
    std::string line;
    auto bad = [&] { return backupError("not a backup manifest: " + path); };
    if (!std::getline(in, line) || line != kHeader)
        throw bad();
    if (!std::getline(in, line) || line.rfind("root ", 0) != 0)
        throw bad();
    manifest.root = UnescapeManifestPath(line.substr(5));
    while (std::getline(in, line)) {
        Entry entry;
        std::string rest;
        if (line.rfind("created ", 0) == 0) {
            entry.relative = UnescapeManifestPath(line.substr(8));
        } else if (line.rfind("original ", 0) == 0) {
            const std::vector<std::string> w = splitWords(line.substr(9), 7, rest);
            if (w.size() != 7)
                throw bad();
            // The conversions throw when a word is no number or is out of range, and both become
            // the same manifest error. The mode is read in base 8, as save writes it, so "644"
            // gives 0644.
            try {
                entry.original = true;
                entry.meta.mode = static_cast<mode_t>(std::stoul(w[0], nullptr, 8));
                entry.meta.uid = static_cast<uid_t>(std::stoul(w[1]));
                entry.meta.gid = static_cast<gid_t>(std::stoul(w[2]));
                entry.meta.atime = {std::stoll(w[3]), std::stol(w[4])};
                entry.meta.mtime = {std::stoll(w[5]), std::stol(w[6])};
            } catch (const std::exception&) {
                throw bad();
            }
            entry.relative = UnescapeManifestPath(rest);
        } else {
            throw bad();
        }
        // A path that would leave the root is no entry of ours.
        const fs::path rel(entry.relative);
        // Tested after unescaping, so a ".." written with % codes is refused as well. One bad
        // entry rejects the whole manifest, before a restore has touched a file.
        if (entry.relative.empty() || rel.is_absolute() ||
            std::any_of(rel.begin(), rel.end(), [](const fs::path& p) { return p == ".."; }))
            throw bad();
        manifest.entries.push_back(entry);
    }
    return true;
}

} // namespace

// Keeps a path on one manifest line: control characters, DEL and the percent sign become % and two
// hex digits, so "50%" followed by a newline is written "50%25%0A". Spaces stay as they are,
// because the path is the last field of its line.
std::string EscapeManifestPath(const std::string& path) {
    std::string out;
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// Reverses EscapeManifestPath in a single pass, so a decoded percent sign is not read again:
// "%2541" gives "%41". A % without two hex digits after it is kept as it stands.
std::string UnescapeManifestPath(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

// A restore writes where the manifest says, with the owners and modes it lists: a backup that
// another user could have changed could make it write anything anywhere the restorer may.
void requireTrusted(const std::string& path) {
    // The owner must be the current user or root, and neither group nor others may write: mode
    // 0755 passes, 0775 is refused. stat follows links, so the object behind a link is what
    // counts.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return; // a missing manifest is reported as such
    if ((st.st_uid != ::geteuid() && st.st_uid != 0) || (st.st_mode & (S_IWGRP | S_IWOTH)))
        throw backupError("the backup " + path +
                          " can be changed by another user; restore refused (make it yours "
                          "and writable by you alone)");
}

} // namespace

PromptBackup::PromptBackup(const std::string& folder, const std::string& root,
                           const std::vector<std::string>& trees)
    : folder_(fs::absolute(folder).lexically_normal().string()), root_(root) {
    // The closing separator goes, because save joins folder_ and the relative path with one of its
    // own; the root folder "/" keeps its only character.
    if (!folder_.empty() && folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
    // Both sides are compared in canonical form, so that a backup folder reached through a link is
    // still recognised as the root or as part of a prompt tree.
    const fs::path where = canonicalOf(folder_);
    if (where == canonicalOf(root))
        throw backupError("the backup folder " + folder_ + " is the product's root");
    for (const std::string& tree : trees)
        if (isWithin(where, canonicalOf(tree)))
            throw backupError("the backup folder " + folder_ + " lies inside the prompt tree " +
                              tree + " that it backs up");
    std::error_code ec;
    // A new backup folder is private: it holds copies of the recordings, and what its
    // manifest says is what a restore writes.
    const bool made = fs::create_directories(folder_, ec);
    if (ec)
        throw backupError("cannot make the backup folder", ec.value(), folder_);
    // Only a folder made here has its mode changed. One that already existed keeps its own and
    // must pass the next check with it.
    if (made)
        ::chmod(folder_.c_str(), 0700);
    requireTrusted(folder_);
    Manifest manifest;
    if (readManifest(manifestPath(), manifest)) {
        // Compared as text, so a backup is resumed only with the root spelled as it was when the
        // backup began.
        if (manifest.root != root_)
            throw backupError("the backup folder " + folder_ + " holds a backup of " +
                              manifest.root + ", not of " + root_);
        // Files already listed are not saved again: by now they may hold a batch's output, which
        // would overwrite the saved original.
        for (const Entry& e : manifest.entries)
            listed_.insert(e.relative);
        return;
    }
    const std::string header = std::string(kHeader) + "\nroot " + EscapeManifestPath(root_) + "\n";
    if (const int e = platform::replaceFile(manifestPath(), header, {true, false}))
        throw backupError("cannot write the backup manifest", e, manifestPath());
    ::chmod(manifestPath().c_str(), 0600);
}

std::string PromptBackup::appendLine(const std::string& line) {
    const std::string text = line + "\n";
    // Opened without O_CREAT, so a manifest that has disappeared is an error and is not replaced
    // by one lacking its header.
    platform::UniqueFd fd(::open(manifestPath().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (!fd)
        return reasonOf(errno) + ": " + manifestPath();
    int e = 0;
    // The line goes out in one write, and a short one is reported as a full disk. The fsync puts
    // the line on disk before save returns and the caller may change the prompt.
    const ssize_t n = ::write(fd.get(), text.data(), text.size());
    if (n < 0)
        e = errno;
    else if (static_cast<size_t>(n) != text.size())
        e = ENOSPC;
    else if (::fsync(fd.get()) != 0)
        e = errno;
    // The line was written: a failure its close reports is the save's failure too.
    if (fd.close() != 0 && !e)
        e = errno;
    return e ? reasonOf(e) + ": " + manifestPath() : std::string();
}

std::string PromptBackup::save(const std::string& path) {
    // A purely textual step: below root "/srv", "/srv/a/../b.wav" gives "b.wav", while
    // "/other/x.wav" gives "../other/x.wav" and is refused. A relative path against an absolute
    // root gives an empty result and is refused too.
    const fs::path relative = fs::path(path).lexically_normal().lexically_relative(root_);
    if (relative.empty() || *relative.begin() == "..")
        return "not below the product's root: " + path;
    const std::string rel = relative.string();
    // The first save of a path decides; later ones succeed without doing anything, so the state
    // kept is the one before the first change.
    if (listed_.count(rel))
        return {};

    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // Only ENOENT shows that the file is absent. Another error must not be recorded as
        // "created", since a restore deletes such files.
        if (errno != ENOENT)
            return reasonOf(errno) + ": " + path;
        if (std::string failure = appendLine("created " + EscapeManifestPath(rel));
            !failure.empty())
            return failure;
        listed_.insert(rel);
        return {};
    }
    platform::UniqueFd fd;
    if (const int e = openRegular(path, st, fd))
        return (e == EINVAL || e == ELOOP ? std::string("not a regular file") : reasonOf(e)) +
               ": " + path;
    // The status was taken before the copy reads the file, so the access time kept is the one from
    // before the backup.
    const Metadata meta{st.st_mode, st.st_uid, st.st_gid, st.st_atim, st.st_mtim};
    const std::string copy = folder_ + "/" + rel;
    std::error_code ec;
    fs::create_directories(fs::path(copy).parent_path(), ec);
    // The copy is completed before its manifest line is written, so a listed original has a whole
    // copy. If the run ends between the two, the path is unlisted and the next save copies it
    // again.
    const int e = ec ? ec.value() : copyFile(fd.get(), copy, meta);
    fd.reset();
    if (e)
        return reasonOf(e) + ": " + copy;
    std::ostringstream line;
    // Only the mode is octal. Without the return to decimal, a user id of 1000 would be written as
    // 1750 and read back as that number.
    line << "original " << std::oct << (meta.mode & 07777) << std::dec << ' ' << meta.uid << ' '
         << meta.gid << ' ' << meta.atime.tv_sec << ' ' << meta.atime.tv_nsec << ' '
         << meta.mtime.tv_sec << ' ' << meta.mtime.tv_nsec << ' ' << EscapeManifestPath(rel);
    if (std::string failure = appendLine(line.str()); !failure.empty())
        return failure;
    // Listed only after the line is written, so that a failed save is tried in full the next time.
    listed_.insert(rel);
    return {};
}

RestoreReport RestorePromptBackup(const std::string& folderGiven) {
    const std::string folder = fs::absolute(folderGiven).lexically_normal().string();
    const std::string manifestPath =
        (fs::path(folder) / PromptBackup::kManifestName).lexically_normal().string();
    // Both checks come before the manifest is read, because its contents decide which files are
    // deleted or overwritten.
    requireTrusted(folder);
    requireTrusted(manifestPath);
    Manifest manifest;
    if (!readManifest(manifestPath, manifest))
        throw backupError("no backup manifest in " + folder + " (" + manifestPath + ")");
    RestoreReport report;
    // A failed entry is reported and the rest still go ahead. The backup itself is left unchanged,
    // so a restore can be run again after its failures are dealt with.
    for (const Entry& entry : manifest.entries) {
        const std::string target = manifest.root + entry.relative;
        if (!entry.original) {
            // A created file that is already gone is neither counted nor reported as a failure,
            // since it is in the state wanted.
            if (::unlink(target.c_str()) == 0) {
                ++report.removed;
                report.done.push_back("removed " + target);
            } else if (errno != ENOENT) {
                report.failures.push_back("cannot remove " + target + ": " + reasonOf(errno));
            }
            continue;
        }
        const std::string copy = (fs::path(folder) / entry.relative).string();
        struct stat st {};
        platform::UniqueFd fd;
        int e = openRegular(copy, st, fd);
        if (e) {
            report.failures.push_back("cannot restore " + target + ": the saved copy " + copy +
                                      ": " + (e == EINVAL ? "not a regular file" : reasonOf(e)));
            continue;
        }
        // The metadata comes from the manifest, not from the saved copy, whose owner may differ
        // where the system did not allow it to be set.
        e = copyFile(fd.get(), target, entry.meta);
        fd.reset();
        if (e) {
            report.failures.push_back("cannot restore " + target + ": " + reasonOf(e));
            continue;
        }
        ++report.restored;
        report.done.push_back("restored " + target);
    }
    return report;
}

} // namespace batch
