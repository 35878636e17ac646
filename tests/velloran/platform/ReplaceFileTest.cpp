/*
 * Exercises replacing a file's contents through a locked temporary that is renamed over the
 * destination, or copied into it where a rename is impossible. The tests look at the result from
 * outside: contents, inode, mode, owner, group and the names left in the folder. Cases that depend
 * on missing privileges run in a forked child through asNormalUser, which reports back as text.
 * FileReplacement is used directly where a test has to act between preparing and committing;
 * replaceFile covers the rest in one call.
 */
#include "ReplaceFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::FileReplacement;
using platform::replaceFile;
using platform::ReplaceOptions;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
namespace fs = std::filesystem;

namespace {

// The ids conventionally given to nobody and its group on Linux. They are used as plain numbers,
// so no account has to be looked up.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Uses lstat, so a symbolic link is described itself and not its target.
struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Sets the umask for the object's lifetime.
class ScopedUmask {
  public:
    // The umask belongs to the whole process, and umask() returns the previous one, which the
    // destructor puts back even when an ASSERT leaves the test early.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

  private:
    mode_t old_;
};

// The names in a folder.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // A directory iterator gives names in no set order; sorting lets the tests compare with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs check in a child process as an unprivileged user: nobody (with the given supplementary
// groups) when this test runs as root, else the current user. check returns what went wrong,
// empty when nothing did; the calling test fails with it, or is skipped when no unprivileged
// user can be had.
void asNormalUser(const std::function<std::string()>& check,
                  const std::vector<gid_t>& groups = {}) {
    // Carries the failure text, because a gtest failure recorded in the child would be lost with
    // the child's memory.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // Dropping root cannot be undone by the process that does it, so it is done in a child.
    // Limits, signal settings and the umask that check changes end with the child too.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipeFds[0]);
        // The order matters: once setuid has given up root, neither the groups nor the group id
        // could be changed any more.
        if (::geteuid() == 0 && (::setgroups(groups.size(), groups.data()) != 0 ||
                                 ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0))
            ::_exit(2);
        // The child leaves through _exit in all cases, so it doesn't run on into the rest of the
        // test or destroy the parent's objects, such as its temporary folders. Status 0 means
        // success, 1 a failure described in the pipe and 2 that the user could not be changed.
        const std::string failure = check();
        (void)!::write(pipeFds[1], failure.data(), failure.size());
        ::_exit(failure.empty() ? 0 : 1);
    }
    ::close(pipeFds[1]);
    // The pipe is read to its end before waiting, since a child with more text than the pipe holds
    // would block in write and never exit. The end is only seen because the parent has closed its
    // own writing side.
    std::string failure;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        failure.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    // The ASSERT and GTEST_SKIP macros return from this function only; the caller's statements
    // after asNormalUser still run.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal";
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "cannot act as an unprivileged user here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << failure;
}

// A folder that the unprivileged user of asNormalUser can enter and write, as root or not.
void openToEveryone(const TempDir& dir) {
    // Sets the mode outright, so the umask in force has no say in it.
    fs::permissions(dir.path(), fs::perms::all);
}

// A file of the unprivileged user's (0640) in a folder nobody but root can write; the folder
// is made writable again when the object ends, so that the file can be removed.
class LockedFolder {
  public:
    // The file has to be created before the folder loses its write permission, or an ordinary user
    // could not make it. Mode 0555 still lets everyone enter and list the folder.
    LockedFolder(const TempDir& dir, const std::string& contents)
        : folder_(dir.file("locked")), file_(folder_ + "/prompt.wav") {
        fs::create_directory(folder_);
        writeFile(file_, contents);
        if (::geteuid() == 0) {
            // Only root can give a file away. In an ordinary run the file already belongs to the
            // user that check will run as.
            EXPECT_EQ(::chown(file_.c_str(), kNobody, kNogroup), 0);
        }
        EXPECT_EQ(::chmod(file_.c_str(), 0640), 0);
        EXPECT_EQ(::chmod(folder_.c_str(), 0555), 0);
    }
    // Declare the object after its TempDir: locals are destroyed in reverse order, so the folder
    // is writable again before TempDir goes.
    ~LockedFolder() { ::chmod(folder_.c_str(), 0755); }
    const std::string& file() const { return file_; }

  private:
    // folder_ must stay first, because members are initialised in this order and file_ is built
    // from it.
    std::string folder_, file_;
};

// Gives the permission bits as four octal digits, so that failures read like chmod arguments. The
// mask removes the file type: 0100640 for a regular file becomes "0640".
std::string modeText(mode_t mode) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(mode & 07777));
    return buf;
}

TEST(ReplaceFileTest, aReplacedFileKeepsItsModeOwnerAndGroupUnderAnyUmask) {
    TempDir dir;
    const std::string file = dir.file("prompt.wav");
    for (mode_t mask : {0022, 0002, 0077}) {
        ScopedUmask umask(mask);
        // Several of these modes hold bits that a umask would clear. A file simply created with
        // 0664 under 0077 would end as 0600, so the mode has to be set explicitly on the
        // replacement.
        for (mode_t mode : {0640, 0600, 0604, 0664, 0755}) {
            writeFile(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), mode), 0);
            const struct stat before = statOf(file);
            ASSERT_EQ(replaceFile(file, "new contents"), 0);
            const struct stat after = statOf(file);
            EXPECT_EQ(readFile(file), "new contents");
            // The old file still exists while the temporary is made, so the two can't share an
            // inode number; a different number proves that a new file took the name.
            EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not overwritten";
            EXPECT_EQ(modeText(after.st_mode), modeText(before.st_mode)) << "umask " << mask;
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
        }
    }
    // All fifteen replacements, five modes under three umasks, must have cleaned up their
    // temporaries.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"prompt.wav"});
}

TEST(ReplaceFileTest, aNewFileGetsTheModeTheUmaskGives) {
    TempDir dir;
    for (mode_t mask : {0022, 0002, 0077}) {
        ScopedUmask umask(mask);
        // The mask's number makes a different name in each round, so the destination never exists
        // beforehand and there is no old mode to copy.
        const std::string file = dir.file("new" + std::to_string(mask));
        ASSERT_EQ(replaceFile(file, "x", {.sync = true}), 0);
        // The masks 0022, 0002 and 0077 give 0644, 0664 and 0600.
        EXPECT_EQ(modeText(statOf(file).st_mode), modeText(0666 & ~mask));
    }
}

TEST(ReplaceFileTest, asRootAnotherUsersFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file another user's";
    TempDir dir;
    const std::string file = dir.file("prompt.wav");
    writeFile(file, "old");
    // The replacement is created by root, so it would be root's unless the owner and group were
    // carried over.
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNogroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(replaceFile(file, "new"), 0);
    const struct stat after = statOf(file);
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kNogroup);
    EXPECT_EQ(modeText(after.st_mode), "0640");
}

// A normal user keeps a group of theirs; another group cannot be given, so the file takes
// theirs, and its mode stays.
TEST(ReplaceFileTest, aNormalUserKeepsTheFilesGroupWhenAMember) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to arrange a user with a second group";
    constexpr gid_t kSecond = 100;
    TempDir dir;
    openToEveryone(dir);
    const std::string member = dir.file("member.wav"), other = dir.file("other.wav");
    // The first file has the group that the child will be a member of, the second has group 0,
    // which the child does not belong to.
    for (const auto& [file, group] : {std::pair{member, kSecond}, std::pair{other, gid_t(0)}}) {
        writeFile(file, "old");
        ASSERT_EQ(::chown(file.c_str(), kNobody, group), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    }
    asNormalUser(
        [&] {
            std::string failures;
            // These are the groups expected afterwards. The member's file keeps 100; the other
            // falls back to the child's primary group, since an ordinary user may only give a file
            // to a group of their own.
            for (const auto& [file, group] :
                 {std::pair{member, kSecond}, std::pair{other, kNogroup}}) {
                if (replaceFile(file, "new") != 0) {
                    failures += "cannot replace " + file + "\n";
                    continue;
                }
                // Checked inside the child, and returned as text with owner, group and mode so
                // that the parent can show what was found.
                struct stat st;
                ::stat(file.c_str(), &st);
                if (st.st_uid != kNobody || st.st_gid != group || (st.st_mode & 07777) != 0640)
                    failures += file + ": " + std::to_string(st.st_uid) + ":" +
                                std::to_string(st.st_gid) + " " + modeText(st.st_mode) + "\n";
            }
            return failures;
        },
        {kSecond});
}

TEST(ReplaceFileTest, aNormalUserRebuildingTheirOwn0640FileKeeps0640) {
    TempDir dir;
    openToEveryone(dir);
    const std::string file = dir.file("prompt.wav");
    asNormalUser([&] {
        // With this mask a new file would get 0600, so finding 0640 at the end shows that the mode
        // came from the old file.
        ScopedUmask umask(0077);
        writeFile(file, "old");
        ::chmod(file.c_str(), 0640);
        if (const int e = replaceFile(file, "new"))
            return std::string("replace: ") + std::strerror(e);
        struct stat st;
        ::stat(file.c_str(), &st);
        return (st.st_mode & 07777) == 0640 ? std::string() : "mode " + modeText(st.st_mode);
    });
}

TEST(ReplaceFileTest, aLinkIsReplacedItselfOrWrittenThroughWhenAsked) {
    TempDir dir;
    fs::create_directory(dir.file("elsewhere"));
    const std::string target = dir.file("elsewhere/settings.ini"), link = dir.file("link.ini");
    writeFile(target, "old");
    ::chmod(target.c_str(), 0600);
    fs::create_symlink("elsewhere/settings.ini", link); // relative to the link's folder

    // The link stays a link, and the target is the file that is replaced: it has the new contents,
    // keeps its 0600 and has no temporary left beside it.
    ASSERT_EQ(replaceFile(link, "through", {.throughLinks = true}), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(target), "through");
    EXPECT_EQ(modeText(statOf(target).st_mode), "0600");
    EXPECT_EQ(namesIn(dir.file("elsewhere")), std::vector<std::string>{"settings.ini"});

    // Without throughLinks the rename takes the link's own name, so a regular file stands there
    // and the old target still holds "through".
    ASSERT_EQ(replaceFile(link, "instead"), 0);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(readFile(link), "instead");
    EXPECT_EQ(readFile(target), "through");

    // A link to a file not made yet makes it; a loop of links is refused.
    fs::create_symlink("later.ini", dir.file("dangling.ini"));
    ASSERT_EQ(replaceFile(dir.file("dangling.ini"), "made", {.throughLinks = true}), 0);
    EXPECT_EQ(readFile(dir.file("later.ini")), "made");
    // This link names itself, so following it never reaches a file.
    fs::create_symlink("loop.ini", dir.file("loop.ini"));
    EXPECT_EQ(replaceFile(dir.file("loop.ini"), "x", {.throughLinks = true}), ELOOP);
}

TEST(ReplaceFileTest, temporariesAreNamedAfterTheirDestination) {
    EXPECT_EQ(platform::temporaryBeside("/a/b/prompt.wav", 42), "/a/b/.prompt.wav.tmp.42");
    EXPECT_EQ(platform::temporaryBeside("prompt.wav", 7), ".prompt.wav.tmp.7");
    // The plain form would be too long: 250 letters, a dot, ".tmp." and seven digits make 263
    // characters, over the usual limit of 255. The name must be shortened, yet isTemporaryOf must
    // still recognise it. The 3 taken off is the length of "/x/".
    const std::string longName(250, 'n');
    const std::string longTemporary = platform::temporaryBeside("/x/" + longName, 1234567);
    EXPECT_LE(longTemporary.size() - 3, 255u) << "fits in a file name";
    EXPECT_TRUE(platform::isTemporaryOf("/x/" + longName, longTemporary.substr(3)));

    // The second argument of isTemporaryOf is a bare file name. It matches with the leading dot,
    // the exact case of the destination, and either ".replacing" or ".tmp." with at least one
    // digit and nothing but digits after it.
    struct Case {
        const char* name;
        bool temporary;
    } cases[] = {
        {".r.reg.tmp.1", true},     {".r.reg.tmp.123456", true}, {".r.reg.tmp.", false},
        {".r.reg.tmp.12a", false},  {"r.reg.tmp.1", false},      {".R.REG.tmp.1", false},
        {".r.reg.Ab12Cd", false},   {".x.reg.tmp.1", false},     {"r.reg", false},
        {".r.reg.replacing", true}, {"r.reg.replacing", false},  {".R.REG.replacing", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::isTemporaryOf("/some/r.reg", c.name), c.temporary) << c.name;
}

// True when another open file description can take the lock: nobody holds it.
bool unlocked(const std::string& path) {
    // An flock belongs to the open file description, so this second open conflicts with a lock
    // held by the same process. That is what lets one process play both writer and rival.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    // LOCK_NB makes the call fail at once instead of waiting for the holder. If the lock is
    // obtained, closing the descriptor gives it up again.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(ReplaceFileTest, aTemporaryIsLockedWhileItIsWritten) {
    TempDir dir;
    for (bool named : {false, true}) {
        // Goes out of scope uncommitted at the end of each round.
        FileReplacement replacement(dir.file("out.wav"), {.namedAfterDestination = named});
        ASSERT_EQ(replacement.error(), 0);
        EXPECT_EQ(replacement.temporaryPath(),
                  named ? dir.file(".out.wav.replacing")
                        : platform::temporaryBeside(dir.file("out.wav"), ::getpid()));
        EXPECT_FALSE(unlocked(replacement.temporaryPath()));
        EXPECT_FALSE(platform::removeIfAbandoned(replacement.temporaryPath()));
        EXPECT_TRUE(fs::exists(replacement.temporaryPath()));
    }
}

// A temporary named after its destination: a leftover of a writer that is gone is removed and
// the name used again; one that a live writer holds stays, and the process's own name is used.
TEST(ReplaceFileTest, aLeftoverNamedAfterTheDestinationIsRemovedOnlyWhenNobodyHoldsIt) {
    TempDir dir;
    const std::string file = dir.file("out.wav");
    const std::string leftover = platform::temporaryNamedAfter(file);
    EXPECT_EQ(leftover, dir.file(".out.wav.replacing"));
    // Nobody holds a lock on this file, which is the state a killed writer leaves, as the system
    // drops its locks when it dies.
    writeFile(leftover, "left by a killed run");
    {
        FileReplacement replacement(file, {.namedAfterDestination = true});
        ASSERT_EQ(replacement.error(), 0);
        EXPECT_EQ(replacement.temporaryPath(), leftover);
        // The name is used again but the stale bytes must be gone, or they could end up in the new
        // file.
        EXPECT_EQ(readFile(leftover), "");
        writeFile(leftover, "new");
        ASSERT_EQ(replacement.commit(), 0);
    }
    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.wav"});

    // Stays open to the end of the test and so plays the live writer whose temporary must not be
    // touched.
    FileReplacement live(file, {.namedAfterDestination = true});
    ASSERT_EQ(live.temporaryPath(), leftover);
    {
        FileReplacement second(file, {.namedAfterDestination = true});
        ASSERT_EQ(second.error(), 0);
        // The fixed name is taken, so the second writer falls back to the name with the process
        // number and can still commit.
        EXPECT_EQ(second.temporaryPath(), platform::temporaryBeside(file, ::getpid()));
        writeFile(second.temporaryPath(), "second");
        ASSERT_EQ(second.commit(), 0);
    }
    EXPECT_EQ(readFile(file), "second");
    EXPECT_TRUE(fs::exists(leftover)) << "a live writer's temporary was removed";
}

// The sweep of a batch's output folder: leftovers of either form whose writer is gone; nothing
// that is held, and nothing that is not a temporary's name or not a regular file.
TEST(ReplaceFileTest, aSweepRemovesOnlyTemporariesThatNobodyHolds) {
    TempDir dir;
    // Only the first two are well-formed and unheld. The others lack the leading dot, the suffix
    // or proper digits after ".tmp.".
    for (const char* name : {".a.wav.replacing", ".b.wav.tmp.123", "c.wav", ".c.wav.tmp.x",
                             ".notes", "d.replacing", ".e.wav.tmp."})
        writeFile(dir.file(name), "x");
    fs::create_directory(dir.file(".f.wav.replacing"));
    // Holds .g.wav.replacing locked during the sweep. Its name is a valid temporary's, so only the
    // lock saves it.
    FileReplacement held(dir.file("g.wav"), {.namedAfterDestination = true});
    ASSERT_EQ(held.error(), 0);
    EXPECT_EQ(platform::removeAbandonedTemporaries(dir.path()), 2);
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{".c.wav.tmp.x", ".e.wav.tmp.", ".f.wav.replacing",
                                        ".g.wav.replacing", ".notes", "c.wav", "d.replacing"}));
}

TEST(ReplaceFileTest, aLeftoverOfThisProcessNumberIsTakenOver) {
    TempDir dir;
    const std::string file = dir.file("out.wav");
    // Process numbers are reused, so a file with this process's own temporary name may already
    // exist. It must not make the replacement fail.
    writeFile(platform::temporaryBeside(file, ::getpid()), "left by a killed run");
    ASSERT_EQ(replaceFile(file, "new"), 0);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.wav"});
}

TEST(ReplaceFileTest, aReplacementNotCommittedOrFailedLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string file = dir.file("out.wav");
    writeFile(file, "old");
    {
        FileReplacement replacement(file);
        ASSERT_EQ(replacement.error(), 0);
        // Written but not committed: leaving the scope has to discard the temporary.
        writeFile(replacement.temporaryPath(), "never committed");
    }
    EXPECT_EQ(readFile(file), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.wav"});

    // A folder in the destination's place cannot be replaced by a file.
    fs::create_directories(dir.file("folder/inside"));
    // Only failure is asked for, not a certain error number. The checks below show that the folder
    // survived with its contents and that the temporary was removed.
    EXPECT_NE(replaceFile(dir.file("folder"), "x"), 0);
    EXPECT_TRUE(fs::is_directory(dir.file("folder/inside")));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder", "out.wav"}));

    // The temporary goes beside the destination, so a missing folder is reported and not created.
    EXPECT_EQ(replaceFile(dir.file("no-such-folder/out.wav"), "x"), ENOENT);
}

// The folder refuses new names, the file takes writes: it is overwritten in place (the same
// file, so its mode, owner and group stay), through a temporary in $TMPDIR that is gone after.
TEST(ReplaceFileTest, aWritableFileInAFolderThatCannotBeWrittenIsOverwrittenInPlace) {
    TempDir dir, tmp;
    openToEveryone(dir);
    openToEveryone(tmp);
    LockedFolder locked(dir, std::string(5000, 'o'));
    const std::string file = locked.file();
    const struct stat before = statOf(file);
    // Set before the fork, so that the child inherits it.
    testsupport::ScopedEnv tmpdir("TMPDIR", tmp.path().string());
    asNormalUser([&] {
        std::string failures;
        // One text is longer than the 5000 bytes there and the next much shorter. After the 9000
        // bytes, "short" only reads back right if the file is cut to its new length.
        for (const std::string& contents : {std::string(9000, 'L'), std::string("short")}) {
            if (const int e = replaceFile(file, contents, {.sync = true}))
                failures += std::string("replace: ") + std::strerror(e) + "\n";
            if (readFile(file) != contents)
                failures += "contents of " + std::to_string(contents.size()) + " bytes\n";
        }
        if (!namesIn(tmp.path()).empty())
            failures += "left in the temporary folder: " + namesIn(tmp.path())[0] + "\n";
        return failures;
    });
    const struct stat after = statOf(file);
    // The opposite of the usual check: an unchanged inode proves that the file was written into
    // and not replaced.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
    EXPECT_EQ(modeText(after.st_mode), "0640");
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
}

// An overwrite that fails part-way (here at the file size limit) puts the original back.
TEST(ReplaceFileTest, anInPlaceCopyThatFailsPutsTheOriginalBack) {
    TempDir dir, tmp;
    openToEveryone(dir);
    openToEveryone(tmp);
    const std::string original(3000, 'o');
    LockedFolder locked(dir, original);
    const std::string file = locked.file();
    testsupport::ScopedEnv tmpdir("TMPDIR", tmp.path().string());
    asNormalUser([&] {
        // Used directly because the limit may only come into force once the temporary is complete;
        // replaceFile would leave no moment to set it.
        FileReplacement replacement(file);
        if (replacement.error())
            return std::string("prepare: ") + std::strerror(replacement.error());
        const std::string contents(200000, 'n');
        if (::write(replacement.descriptor(), contents.data(), contents.size()) !=
            static_cast<ssize_t>(contents.size()))
            return std::string("cannot write the temporary");
        ::signal(SIGXFSZ, SIG_IGN);
        // Half the size of the new contents, so the copy into the destination stops part-way,
        // while the 3000 original bytes still fit when they are put back. Ignoring SIGXFSZ makes
        // the write fail with EFBIG instead of killing the child.
        const rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const int e = replacement.commit();
        std::string failures;
        if (e != EFBIG)
            failures += std::string("commit: ") + std::strerror(e) + "\n";
        // The replacement object is still alive here, so commit itself must have cleared the
        // temporary folder, not the destructor.
        if (!replacement.keptOriginal().empty() || !namesIn(tmp.path()).empty())
            failures += "something was left in the temporary folder\n";
        return failures;
    });
    EXPECT_EQ(readFile(file), original) << "put back";
}

// In a sticky folder another user's file cannot be renamed over; when it takes writes, it is
// overwritten in place instead.
TEST(ReplaceFileTest, anotherUsersWritableFileInAStickyFolderIsOverwrittenInPlace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file another user's";
    TempDir dir, tmp;
    openToEveryone(tmp);
    // The sticky bit lets only the file's owner, the folder's owner or root rename over or remove
    // an entry. The child can create names here but cannot take over root's file.
    fs::permissions(dir.path(), fs::perms::all | fs::perms::sticky_bit);
    const std::string file = dir.file("shared.wav");
    writeFile(file, "root's");
    // Write permission for everyone is what makes overwriting in place possible.
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    testsupport::ScopedEnv tmpdir("TMPDIR", tmp.path().string());
    asNormalUser([&] {
        if (const int e = replaceFile(file, "written by nobody"))
            return std::string("replace: ") + std::strerror(e);
        return readFile(file) == "written by nobody" ? std::string() : "contents";
    });
    // A file renamed into place by the child would belong to nobody, so root as owner shows that
    // the original was kept.
    EXPECT_EQ(statOf(file).st_uid, 0u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"shared.wav"});
}

} // namespace
