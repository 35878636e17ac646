/*
 * Covers the backup made of recordings before a conversion replaces them, and the way back. The
 * usual path is to save a file through PromptBackup, change it, call RestorePromptBackup and
 * compare the tree with an earlier snapshot. A save has to come before the change: a file that
 * exists is copied, and one that does not is listed as created, so the restore puts back the first
 * and removes the second. Trouble with one file comes back as text, from save or in the restore's
 * report, while a backup folder that is refused as a whole raises platform::RuntimeError.
 */
#include "PromptBackup.h"
#include "ReplaceFile.h"
#include "TestSupport.h"
#include "TreeSnapshot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;
using batch::PromptBackup;

namespace {

// Gives each test three recordings in two trees, with different bytes, modes and times, so a
// restore that mixes them up or falls back on defaults shows in the snapshot.
class PromptBackupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = work.path().string() + "/vantor/";
        enu = root + "localize/prompts/ENU";
        defaults = root + "localize/DefaultConfiguration/ENU";
        fs::create_directories(enu + "/sub");
        fs::create_directories(defaults);
        put(enu + "/Hello.wav", "hello recording", 0640, 1000000000);
        // Any byte but NUL may stand in a name; the manifest must carry it.
        put(enu + "/sub/odd\nname %41\r.WAV", "odd recording", 0600, 1100000000);
        // Read-only, so saving, converting and restoring must all manage with a file that an
        // ordinary user cannot open for writing.
        put(defaults + "/Default.WAV", "default recording", 0444, 1200000000);
        // An ordinary user may not give a file away. As root, the foreign owner and group make the
        // restore prove that it brings them back too.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown((enu + "/Hello.wav").c_str(), 65534, 65534), 0);
        }
    }
    // Returns void because ASSERT_EQ leaves the function with a plain return. The times are set
    // last, since writing the bytes changes the modification time.
    static void put(const std::string& path, const std::string& bytes, mode_t mode, time_t mtime) {
        writeFile(path, bytes);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        // The first entry is the access time, the second the modification time. The nanoseconds
        // catch a restore that keeps whole seconds only: Hello.wav must read "mtime
        // 1000000000.456789" in its snapshot.
        const timespec times[2] = {{mtime - 5, 123}, {mtime, 456789}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    std::vector<std::string> trees() const { return {enu, defaults}; }
    // What a conversion does to a recording: a new file in its place, keeping its mode.
    static void convert(const std::string& path) {
        ASSERT_EQ(platform::replaceFile(path, "TTY prompt"), 0);
    }

    // Must stay above backupDir, whose initializer calls work.path(): members are initialised in
    // the order they are declared.
    TempDir work;
    std::string root, enu, defaults;
    // Lies beside root, not below it, so the backup's own files never appear in a snapshot of
    // root.
    std::string backupDir = work.path().string() + "/backup";
};

TEST_F(PromptBackupTest, manifestPathsSurviveEveryByteButNul) {
    // Control bytes and 0x7F become a percent sign and two hex digits, while bytes such as those
    // of the accented letter pass unchanged. The percent sign is escaped as well: otherwise a name
    // holding the text %0A would come back as a line feed. The trailing blank shows that nothing
    // may trim a path.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain/name.WAV", "plain/name.WAV"},   {"new\nline", "new%0Aline"},
        {"cr\rtab\t", "cr%0Dtab%09"},           {"100%", "100%25"},
        {"%0A literally", "%250A literally"},   {"caf\xC3\xA9 \x7F", "caf\xC3\xA9 %7F"},
        {"trailing blank ", "trailing blank "},
    };
    for (const auto& [name, escaped] : cases) {
        EXPECT_EQ(batch::EscapeManifestPath(name), escaped) << name;
        EXPECT_EQ(batch::UnescapeManifestPath(escaped), name) << escaped;
    }
}

// Saved originals and created files, then the conversion, then the restore: the tree is as
// it was, created files gone, and the restore says what it did.
TEST_F(PromptBackupTest, restoreGivesBackTheTreeAsItWas) {
    const TreeSnapshot before = snapshotTree(root);
    const std::vector<std::string> replaced = {enu + "/Hello.wav", enu + "/sub/odd\nname %41\r.WAV",
                                               defaults + "/Default.WAV"};
    const std::string created = enu + "/sub/New.WAV";
    {
        PromptBackup backup(backupDir, root, trees());
        for (const std::string& path : replaced) {
            // Saving after convert would store the TTY prompt as the original.
            ASSERT_EQ(backup.save(path), "") << path;
            convert(path);
        }
        // New.WAV does not exist yet, which is what makes save list it as created. Were it written
        // first, it would count as an original and survive the restore.
        ASSERT_EQ(backup.save(created), "");
        writeFile(created, "TTY prompt");
    }
    // The saved copies carry the originals' bytes, mode and times.
    EXPECT_EQ(describeEntry(backupDir + "/localize/prompts/ENU/Hello.wav"),
              before.at("localize/prompts/ENU/Hello.wav"));
    // Without this, a conversion that changed nothing would let the comparison after the restore
    // pass by itself.
    ASSERT_NE(snapshotTree(root), before);

    const batch::RestoreReport report = batch::RestorePromptBackup(backupDir);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(report.restored, 3);
    EXPECT_EQ(report.removed, 1);
    // The created file was saved last, and its removal is the last thing the report names.
    EXPECT_EQ(report.done.back(), "removed " + created);
    EXPECT_EQ(snapshotTree(root), before);

    // Restoring again changes nothing more and fails nothing.
    const batch::RestoreReport again = batch::RestorePromptBackup(backupDir);
    EXPECT_TRUE(again.failures.empty());
    // The created file is already gone, which counts neither as a removal nor as a failure.
    EXPECT_EQ(again.removed, 0);
    EXPECT_EQ(snapshotTree(root), before);
}

// A second run into the same folder keeps the first original: the file it finds then is the
// first run's TTY prompt, and a file the first run created stays listed as created.
TEST_F(PromptBackupTest, aSecondBackupKeepsTheFirstOriginal) {
    const std::string hello = enu + "/Hello.wav", created = enu + "/New.WAV";
    const TreeSnapshot before = snapshotTree(root);
    // In the second pass Hello.wav holds a TTY prompt and New.WAV exists, so what the first pass
    // recorded has to outweigh what the tree shows.
    for (int run = 0; run < 2; ++run) {
        PromptBackup backup(backupDir, root, trees());
        ASSERT_EQ(backup.save(hello), "");
        convert(hello);
        ASSERT_EQ(backup.save(created), "");
        writeFile(created, "TTY prompt " + std::to_string(run));
    }
    EXPECT_EQ(readFile(backupDir + "/localize/prompts/ENU/Hello.wav"), "hello recording");
    // A copy here would mean that New.WAV had been taken for an original.
    EXPECT_FALSE(fs::exists(backupDir + "/localize/prompts/ENU/New.WAV"));
    EXPECT_TRUE(batch::RestorePromptBackup(backupDir).failures.empty());
    EXPECT_EQ(snapshotTree(root), before);
}

TEST_F(PromptBackupTest, aBackupThatCannotBeMadeIsReportedAndListsNothing) {
    PromptBackup backup(backupDir, root, trees());
    // Taken after the constructor has written the manifest, so the comparisons below show that
    // failed saves add nothing to it.
    const std::string manifest = readFile(backup.manifestPath());
    // A file in the way of the copy's folder.
    writeFile(backupDir + "/localize", "in the way");
    const std::string failure = backup.save(enu + "/Hello.wav");
    EXPECT_NE(failure.find(backupDir + "/localize/prompts/ENU/Hello.wav"), std::string::npos)
        << failure;
    // An entry without its copy would send the restore looking for a file that was never stored.
    EXPECT_EQ(readFile(backup.manifestPath()), manifest);

    // What is no regular file is not saved: restoring it could not give it back.
    ASSERT_EQ(::mkfifo((enu + "/Fifo.WAV").c_str(), 0644), 0);
    // Opening a FIFO for reading normally waits for a writer, so a save that went straight to
    // copying would hang here.
    EXPECT_EQ(backup.save(enu + "/Fifo.WAV"), "not a regular file: " + enu + "/Fifo.WAV");
    // A path outside the trees is turned down as well; only the fact of a failure is checked, not
    // its wording.
    EXPECT_NE(backup.save(work.path().string() + "/outside.WAV"), "");
    EXPECT_EQ(readFile(backup.manifestPath()), manifest);
}

TEST_F(PromptBackupTest, aBackupFolderThatCannotBeWrittenFailsTheSave) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder; the command line test runs this "
                        "as nobody";
    PromptBackup backup(backupDir, root, trees());
    const std::string manifest = readFile(backup.manifestPath());
    fs::permissions(backupDir, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string failure = backup.save(enu + "/Hello.wav");
    // Put back before the checks, so the manifest can be read and the temporary folder removed
    // whatever they find.
    fs::permissions(backupDir, fs::perms::owner_all);
    EXPECT_NE(failure.find("Permission denied"), std::string::npos) << failure;
    EXPECT_EQ(readFile(backup.manifestPath()), manifest);
}

TEST_F(PromptBackupTest, aFolderInsideTheTreesOrOfAnotherRootIsRefused) {
    // A folder below a tree, a tree itself, the root above both trees, and a path that only
    // resolves into one: ENU/sub/../x is ENU/x.
    for (const std::string& inside :
         {enu + "/backup", defaults, root, root + "localize/prompts/ENU/sub/../x"}) {
        EXPECT_THROW(PromptBackup(inside, root, trees()), platform::RuntimeError) << inside;
        // The refusal has to come before a manifest is written into the recordings.
        EXPECT_FALSE(fs::exists(inside + "/" + PromptBackup::kManifestName)) << inside;
    }
    // Beside the trees is allowed.
    EXPECT_NO_THROW(PromptBackup(root + "localize/backup", root, trees()));

    // This first backup ties the folder to root, so a second one for another root must be refused,
    // not mixed in.
    PromptBackup first(backupDir, root, trees());
    const std::string otherRoot = work.path().string() + "/other/";
    try {
        PromptBackup(backupDir, otherRoot, {otherRoot + "localize/prompts/ENU"});
        ADD_FAILURE() << "a backup of another root was taken over";
    } catch (const platform::RuntimeError& e) {
        EXPECT_NE(std::string(e.what()).find("holds a backup of " + root), std::string::npos)
            << e.what();
    }
}

// A folder the system will not make is named with the system's reason, as every error is.
TEST_F(PromptBackupTest, aBackupFolderThatCannotBeMadeNamesItAndTheSystemsReason) {
    // A plain file where a parent folder is needed makes the system answer ENOTDIR.
    writeFile(work.path().string() + "/file", "in the way");
    const std::string folder = work.path().string() + "/file/backup";
    try {
        PromptBackup(folder, root, trees());
        ADD_FAILURE() << "a backup folder was made below a file";
    } catch (const platform::RuntimeError& e) {
        EXPECT_STREQ(e.what(),
                     ("cannot make the backup folder: " + folder + " (Not a directory)").c_str());
        EXPECT_EQ(e.systemError(), ENOTDIR);
    }
}

TEST_F(PromptBackupTest, aRestoreThatCannotPutAFileBackSaysSo) {
    {
        PromptBackup backup(backupDir, root, trees());
        ASSERT_EQ(backup.save(enu + "/Hello.wav"), "");
        ASSERT_EQ(backup.save(defaults + "/Default.WAV"), "");
    }
    convert(enu + "/Hello.wav");
    // Takes one copy out of the backup while its entry stays in the manifest, so that exactly one
    // of the two files cannot be put back.
    fs::remove(backupDir + "/localize/prompts/ENU/Hello.wav");
    const batch::RestoreReport report = batch::RestorePromptBackup(backupDir);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].rfind("cannot restore " + enu + "/Hello.wav: ", 0), 0u)
        << report.failures[0];
    EXPECT_EQ(report.restored, 1); // the other original
    // The failed restore leaves the converted file as it is, neither emptied nor removed.
    EXPECT_EQ(readFile(enu + "/Hello.wav"), "TTY prompt");

    // With no backup to read there is no report to put a failure in, so the call throws.
    EXPECT_THROW(batch::RestorePromptBackup(work.path().string() + "/none"),
                 platform::RuntimeError);
    fs::create_directories(work.path() / "bad");
    // Has a valid head, but its entry climbs out of the root with "..". A created entry names a
    // file to remove, so the whole manifest is to be refused, not just reported as one failure.
    writeFile(work.path().string() + "/bad/" + PromptBackup::kManifestName,
              "velloran prompt backup 1\nroot /\ncreated ../../etc/passwd\n");
    EXPECT_THROW(batch::RestorePromptBackup(work.path().string() + "/bad"), platform::RuntimeError);
}

// A backup that another user could have changed is not restored: its manifest says where to
// write and with which owner and mode.
TEST_F(PromptBackupTest, aBackupOthersCanChangeIsNotRestored) {
    {
        PromptBackup backup(backupDir, root, trees());
        ASSERT_EQ(backup.save(enu + "/Hello.wav"), "");
    }
    convert(enu + "/Hello.wav");
    const std::string manifest = backupDir + "/" + PromptBackup::kManifestName;
    // Each path is opened to others alone and gets its old mode back at the end of its round, so
    // the second round tests the manifest by itself.
    for (const std::string& path : {backupDir, manifest}) {
        SCOPED_TRACE(path);
        struct stat st {};
        // The old mode is needed twice, to add the write bit and to undo it. The mask 07777 drops
        // the file type bits: 0100600 gives 0600, and 0602 with S_IWOTH.
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWOTH);
        try {
            batch::RestorePromptBackup(backupDir);
            ADD_FAILURE() << "a world-writable backup was restored";
        } catch (const platform::RuntimeError& e) {
            EXPECT_NE(std::string(e.what()).find(path + " can be changed by another user"),
                      std::string::npos)
                << e.what();
        }
        ::chmod(path.c_str(), st.st_mode & 07777);
    }
    EXPECT_EQ(readFile(enu + "/Hello.wav"), "TTY prompt");
    // With both modes back the same backup restores, so the mode alone caused the refusals.
    EXPECT_EQ(batch::RestorePromptBackup(backupDir).restored, 1);
}

} // namespace
