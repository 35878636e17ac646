#include "Errors.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

namespace {

using platform::errorFromErrno;

TEST(ErrorsTest, anErrnoKeepsTheCatalogueNumberAndAddsTheSystemsReasonAndTheFile) {
    struct Case {
        int errnoValue;
        int number;
        const char* detail;
    };
    const Case cases[] = {
        {ENOSPC, 61, "Disk full: /x/out.wav (No space left on device)"},
        {EROFS, 70, "Permission denied: /x/out.wav (Read-only file system)"},
        {ENOENT, 53, "File not found: /x/out.wav (No such file or directory)"},
        {ELOOP, 75, "Path/File access error: /x/out.wav (Too many levels of symbolic links)"},
    };
    for (const Case& c : cases) {
        platform::RuntimeError e = errorFromErrno(c.errnoValue, "/x/out.wav");
        EXPECT_EQ(e.number(), c.number) << c.detail;
        EXPECT_EQ(e.systemError(), c.errnoValue);
        EXPECT_EQ(e.detail(), c.detail);
        EXPECT_STREQ(e.what(), c.detail); // what a catch of any exception shows
    }
    // Without a file or a system call, the detail is the catalogue's description alone.
    EXPECT_EQ(platform::makeError(53).detail(), "File not found");
    EXPECT_EQ(errorFromErrno(EACCES).detail(), "Permission denied (Permission denied)");
}

TEST(ErrorsTest, anErrorLineKeepsItsStartAndAddsTheFileAndReasonOnlyWhereASystemCallFailed) {
    EXPECT_EQ(platform::errorReport(errorFromErrno(ENOSPC, "/x/out.wav"), "cmdGo_Click", "frmMain"),
              "(error):61 (Disk full: /x/out.wav (No space left on device)) in procedure "
              "cmdGo_Click of Form frmMain");
    // A read-only disk keeps the catalogue's number and words, and says what the system said.
    EXPECT_EQ(platform::errorReport(errorFromErrno(EROFS, "/x/out.wav"), "cmdGo_Click", "frmMain"),
              "(error):70 (Permission denied: /x/out.wav (Read-only file system)) in procedure "
              "cmdGo_Click of Form frmMain");
    // Without a system error the line reads as it always did: the description, and the file
    // where one is known.
    EXPECT_EQ(platform::errorReport(platform::makeError(53), "Form_Load", "frmAbout"),
              "(error):53 (File not found) in procedure Form_Load of Form frmAbout");
    EXPECT_EQ(platform::errorReport(platform::errorAt(platform::makeError(52), "/x/a.log"),
                                    "cmdOK_Click", "frmImportFromCSV"),
              "(error):52 (Bad file name or number: /x/a.log) in procedure cmdOK_Click of Form "
              "frmImportFromCSV");
}

TEST(ErrorsTest, aUniqueFdClosesItsDescriptorOnceAndGivesItUpOnRelease) {
    int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    {
        platform::UniqueFd owner(raw);
        platform::UniqueFd moved(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_EQ(moved.get(), raw);
    }
    EXPECT_EQ(::fcntl(raw, F_GETFD), -1); // closed when its last owner went
    EXPECT_EQ(errno, EBADF);

    platform::UniqueFd kept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    int released = kept.release();
    EXPECT_FALSE(kept);
    EXPECT_NE(::fcntl(released, F_GETFD), -1); // still open: its new owner closes it
    EXPECT_EQ(platform::UniqueFd(released).close(), 0);
}

} // namespace
