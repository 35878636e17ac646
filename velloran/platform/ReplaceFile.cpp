#include "ReplaceFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Longest file name most file systems take.
constexpr size_t kNameMax = 255;

// The folder part of a path with its slash ("dir/"), or "" for a bare name.
std::string folderPrefix(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseName(const std::string& path) {
    return path.substr(folderPrefix(path).size());
}

// The name cut so that it fits beside `room` more bytes in a file name.
std::string fitting(const std::string& name, size_t room) {
    return name.size() + room <= kNameMax ? name : name.substr(0, kNameMax - room);
}

const char kTemporaryMark[] = ".tmp.";

const char kNamedMark[] = ".replacing";

// ".NAME.tmp." for a destination: every temporary of it starts so.
std::string temporaryPrefix(const std::string& destination) {
    // Room for the dot, the mark and a process number of up to ten digits.
    const size_t room = 1 + (sizeof kTemporaryMark - 1) + 10;
    return "." + fitting(baseName(destination), room) + kTemporaryMark;
}

// ".NAME.replacing" for a destination.
std::string namedTemporary(const std::string& destination) {
    const size_t room = 1 + (sizeof kNamedMark - 1);
    return "." + fitting(baseName(destination), room) + kNamedMark;
}

bool endsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// A name either form of temporary may have, for some destination.
bool looksLikeTemporary(const std::string& name) {
    if (name.size() < 2 || name[0] != '.')
        return false;
    if (endsWith(name, kNamedMark))
        return name.size() > sizeof kNamedMark;
    const size_t mark = name.rfind(kTemporaryMark);
    const size_t digits = mark == std::string::npos ? mark : mark + sizeof kTemporaryMark - 1;
    return mark != std::string::npos && mark > 0 && digits < name.size() &&
           name.find_first_not_of("0123456789", digits) == std::string::npos;
}

// A new file at path, locked by this process before its name appears where the file system
// allows it (an unnamed file linked in once locked), else locked just after its creation.
// -1 with errno on failure; EEXIST when something stands at path.
int createLocked(const std::string& path, mode_t mode) {
    const std::string folder = folderPrefix(path);
    UniqueFd unnamed(
        ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (unnamed) {
        ::flock(unnamed.get(), LOCK_EX);
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed.get());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return unnamed.release();
        const int e = errno;
        unnamed.reset();
        errno = e;
        if (e == EEXIST || e == ENOSPC || e == EDQUOT || e == EACCES)
            return -1;
        // Otherwise (no /proc, say) a named file is made instead.
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0)
        ::flock(fd, LOCK_EX);
    return fd;
}

// $TMPDIR when it names a folder absolutely, else /tmp.
std::string temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp");
}

// A new file of the name in the temporary folder, with a random ending; -1 on failure.
int makeInTemporaryFolder(const std::string& name, const char* kind, std::string& path) {
    const std::string tail = std::string(kind) + "XXXXXX";
    path = temporaryFolder() + "/" + fitting(name, tail.size()) + tail;
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        path.clear();
    return fd;
}

// Copies size bytes from the start of one file to the start of another; 0 or errno.
int copyBytes(int from, int to, off_t size) {
    char buf[65536];
    off_t done = 0;
    while (done < size) {
        const size_t want =
            static_cast<size_t>(size - done < off_t(sizeof buf) ? size - done : off_t(sizeof buf));
        const ssize_t got = ::pread(from, buf, want, done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return EIO; // the file is shorter than it was
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = ::pwrite(to, buf + put, static_cast<size_t>(got - put), done + put);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            put += n;
        }
        done += got;
    }
    return 0;
}

// Makes the folder's new entry durable.
void syncFolder(const std::string& path) {
    const std::string prefix = folderPrefix(path);
    const UniqueFd folder(
        ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder)
        ::fsync(folder.get());
}

bool writableByMe(const std::string& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

} // namespace

int followLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return 0;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return errno;
        target.resize(static_cast<size_t>(n));
        path = (!target.empty() && target[0] == '/') ? target : folderPrefix(path) + target;
    }
    return ELOOP;
}

std::string temporaryBeside(const std::string& destination, pid_t pid) {
    return folderPrefix(destination) + temporaryPrefix(destination) + std::to_string(pid);
}

std::string temporaryNamedAfter(const std::string& destination) {
    return folderPrefix(destination) + namedTemporary(destination);
}

bool removeIfAbandoned(const std::string& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return false;
    struct stat held, named;
    // Holding the lock, this is the only process that may remove the file; the name is
    // checked to still be that file (another remover may have put a new writer's file there).
    return ::fstat(fd.get(), &held) == 0 && S_ISREG(held.st_mode) &&
           ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
           ::unlink(path.c_str()) == 0;
}

int removeAbandonedTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> candidates;
    while (dirent* e = ::readdir(dir)) {
        if (looksLikeTemporary(e->d_name))
            candidates.emplace_back(e->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : candidates)
        removed += removeIfAbandoned(folder + "/" + name) ? 1 : 0;
    return removed;
}

bool isTemporaryOf(const std::string& destination, const std::string& fileName) {
    if (fileName == namedTemporary(destination))
        return true;
    const std::string prefix = temporaryPrefix(destination);
    if (fileName.size() <= prefix.size() || fileName.compare(0, prefix.size(), prefix) != 0)
        return false;
    return fileName.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

FileReplacement::FileReplacement(const std::string& destination, ReplaceOptions options)
    : destination_(destination), options_(options) {
    if (options.throughLinks && (error_ = followLinks(destination_)) != 0)
        return;
    hadFile_ = ::lstat(destination_.c_str(), &old_) == 0 && S_ISREG(old_.st_mode);
    // A new file gets the mode the umask (and the folder's default ACL) gives; a replacement
    // stays private until it takes the old file's mode.
    const mode_t mode = hadFile_ ? 0600 : 0666;
    fd_.reset(makeTemporary(mode));
    if (fd_)
        return;
    error_ = errno;
    temporary_.clear();
    // The folder takes no new name, but the file takes writes: it is overwritten in place.
    if (error_ == EACCES && hadFile_ && writableByMe(destination_)) {
        fd_.reset(makeInTemporaryFolder(baseName(destination_), ".", temporary_));
        error_ = fd_ ? 0 : errno;
        inPlace_ = static_cast<bool>(fd_);
    }
}

// The temporary, locked, under the name the options ask for; -1 with errno on failure.
int FileReplacement::makeTemporary(mode_t mode) {
    if (options_.namedAfterDestination) {
        temporary_ = temporaryNamedAfter(destination_);
        int fd = createLocked(temporary_, mode);
        // A leftover of a writer that is gone is removed; a live writer's is left to it.
        if (fd < 0 && errno == EEXIST) {
            if (!removeIfAbandoned(temporary_))
                errno = EEXIST;
            else
                fd = createLocked(temporary_, mode);
        }
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    temporary_ = temporaryBeside(destination_, ::getpid());
    int fd = createLocked(temporary_, mode);
    if (fd < 0 && errno == EEXIST) {
        // The name carries this process's number: what stands there is a leftover of an
        // earlier process that had the same number.
        ::unlink(temporary_.c_str());
        fd = createLocked(temporary_, mode);
    }
    return fd;
}

FileReplacement::~FileReplacement() {
    // Removed while still locked: no other process may take the name meanwhile.
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    fd_.reset();
}

void FileReplacement::applyOwnerAndMode() {
    struct stat now;
    if (!hadFile_ || ::fstat(fd_.get(), &now) != 0)
        return;
    // Root may give the file to anyone; another user may give it to a group of theirs only.
    // What the system refuses is left as it is.
    if (now.st_uid != old_.st_uid || now.st_gid != old_.st_gid) {
        if (::geteuid() == 0)
            (void)!::fchown(fd_.get(), old_.st_uid, old_.st_gid);
        else if (now.st_gid != old_.st_gid)
            (void)!::fchown(fd_.get(), static_cast<uid_t>(-1), old_.st_gid);
    }
    // After the owner: a change of owner clears the set-id bits. A file system without
    // modes (FAT) may refuse; the file is written all the same.
    (void)!::fchmod(fd_.get(), old_.st_mode & 07777);
}

int FileReplacement::commit() {
    if (error_)
        return error_;
    int e = 0;
    if (inPlace_) {
        e = copyInPlace(fd_.get());
        if (fd_.close() != 0 && !e)
            e = errno;
    } else {
        applyOwnerAndMode();
        if (options_.sync && ::fsync(fd_.get()) != 0)
            e = errno;
        // The lock stays held through a second descriptor until the temporary's name is gone.
        UniqueFd lock(::dup(fd_.get()));
        // Closed before the rename: a late write error must stop it.
        if (fd_.close() != 0 && !e)
            e = errno;
        fd_ = std::move(lock);
        if (!e && ::rename(temporary_.c_str(), destination_.c_str()) != 0) {
            e = errno;
            // A folder that refuses the rename (a sticky one, with another user's file) may
            // still let the file itself be overwritten.
            if ((e == EACCES || e == EPERM) && hadFile_ && writableByMe(destination_)) {
                const UniqueFd source(
                    ::open(temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
                e = source ? copyInPlace(source.get()) : errno;
            }
        } else if (!e) {
            temporary_.clear(); // it is the destination now
            if (options_.sync)
                syncFolder(destination_);
        }
    }
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    fd_.reset();
    error_ = e ? e : EALREADY; // a replacement commits once
    return e;
}

// Overwrites the destination with the source's bytes. The original is kept in the temporary
// folder first and copied back if the overwrite fails part-way.
int FileReplacement::copyInPlace(int source) {
    UniqueFd destFd(::open(destination_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!destFd)
        return errno;
    const int dest = destFd.get();
    int e = 0;
    struct stat from, to;
    if (::fstat(source, &from) != 0 || ::fstat(dest, &to) != 0)
        e = errno;
    else if (!S_ISREG(to.st_mode))
        e = EINVAL;
    // The file grows in place by the difference: refuse before touching it when that does not
    // fit (root may use the blocks kept for it).
    struct statvfs fs;
    if (!e && from.st_size > to.st_size && ::fstatvfs(dest, &fs) == 0) {
        const auto blocks = ::geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
        if (static_cast<unsigned long long>(from.st_size - to.st_size) >
            static_cast<unsigned long long>(blocks) * fs.f_frsize)
            e = ENOSPC;
    }
    std::string kept;
    UniqueFd keptFd;
    if (!e && !(keptFd = UniqueFd(makeInTemporaryFolder(baseName(destination_), ".orig.", kept))))
        e = errno;
    if (!e && (e = copyBytes(dest, keptFd.get(), to.st_size)) == 0 && options_.sync &&
        ::fsync(keptFd.get()) != 0)
        e = errno;
    // Up to here the destination is untouched.
    const bool started = !e;
    if (started) {
        e = copyBytes(source, dest, from.st_size);
        if (!e && ::ftruncate(dest, from.st_size) != 0)
            e = errno;
        if (!e && options_.sync && ::fsync(dest) != 0)
            e = errno;
    }
    if (started && e) {
        const bool restored = copyBytes(keptFd.get(), dest, to.st_size) == 0 &&
                              ::ftruncate(dest, to.st_size) == 0 &&
                              (!options_.sync || ::fsync(dest) == 0);
        if (!restored)
            keptOriginal_ = kept; // the only whole copy left: never removed
    }
    keptFd.reset();
    if (!kept.empty() && keptOriginal_.empty())
        ::unlink(kept.c_str());
    // The destination was written: its close may report what the writes could not.
    if (destFd.close() != 0 && !e)
        e = errno;
    return e;
}

int replaceFile(const std::string& destination, const std::string& contents,
                ReplaceOptions options) {
    FileReplacement replacement(destination, options);
    if (replacement.error())
        return replacement.error();
    for (size_t done = 0; done < contents.size();) {
        const ssize_t n =
            ::write(replacement.descriptor(), contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        done += static_cast<size_t>(n);
    }
    return replacement.commit();
}

} // namespace platform
