#include "WorkingFolder.h"

#include "Errors.h"
#include "ProgramFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// An installed program folder (no portable mark) with a few data files, and a data home of
// its own for the user.
class WorkingFolderTest : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(program());
        writeFile(program() + "/a.wav", "installed a");
        writeFile(program() + "/b.wav", "installed b");
        writeFile(program() + "/dictionary.txt", "FIND, REPLACE\r\n");
        writeFile(program() + "/segjoin", "not data");
        platform::setProgramFolder(program());
        platform::forgetWorkingFolder();
    }
    void TearDown() override {
        platform::setProgramFolder("");
        platform::forgetWorkingFolder();
    }

    std::string program() const { return dir.file("program"); }
    std::string seeded() const { return dir.file("data") + "/velloran"; }

    // Files and folders in the data home other than the working folder.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path() / "data"))
            if (entry.path().filename() != "velloran")
                names.push_back(entry.path().filename().string());
        return names;
    }

    TempDir dir;
    ScopedEnv noHome{"VELLORAN_HOME", nullptr};
    ScopedEnv data{"XDG_DATA_HOME", dir.file("data")};
};

TEST_F(WorkingFolderTest, isFoundFromTheEnvironmentThePortableMarkOrTheDataHome) {
    using Source = platform::WorkingFolderPlace::Source;
    auto place = platform::locateWorkingFolder();
    EXPECT_EQ(place.path, seeded());
    EXPECT_EQ(place.source, Source::DataHome);
    {
        // A relative data home is invalid and ignored.
        ScopedEnv relative("XDG_DATA_HOME", "data");
        ScopedEnv home("HOME", dir.file("home"));
        EXPECT_EQ(platform::locateWorkingFolder().path,
                  dir.file("home") + "/.local/share/velloran");
    }
    writeFile(program() + "/velloran.portable", "");
    place = platform::locateWorkingFolder();
    EXPECT_EQ(place.path, program());
    EXPECT_EQ(place.source, Source::Portable);
    {
        ScopedEnv own("VELLORAN_HOME", dir.file("mine"));
        place = platform::locateWorkingFolder();
        EXPECT_EQ(place.path, dir.file("mine"));
        EXPECT_EQ(place.source, Source::Environment);
    }
}

TEST_F(WorkingFolderTest, anInstalledProgramSeedsTheUsersFolderWithItsDataFilesOnly) {
    EXPECT_EQ(platform::workingFolder(), seeded());
    EXPECT_EQ(readFile(seeded() + "/a.wav"), "installed a");
    EXPECT_EQ(readFile(seeded() + "/b.wav"), "installed b");
    EXPECT_EQ(readFile(seeded() + "/dictionary.txt"), "FIND, REPLACE\r\n");
    EXPECT_FALSE(fs::exists(seeded() + "/segjoin"));
    EXPECT_TRUE(fs::exists(seeded() + "/" + platform::kSeedRecord));
    EXPECT_TRUE(leftovers().empty()) << "the temporary seeding folder was left";
    // The program folder gains nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(program()), fs::directory_iterator()), 4);
}

TEST_F(WorkingFolderTest, anUpgradeReachesTheFilesTheUserNeverChanged) {
    platform::workingFolder();
    writeFile(seeded() + "/b.wav", "the user's b");
    fs::remove(seeded() + "/dictionary.txt");
    // The install changes both files afterwards (a newer change time as well as new bytes).
    writeFile(program() + "/a.wav", "upgraded a");
    writeFile(program() + "/b.wav", "upgraded b");
    struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
    ::utimensat(AT_FDCWD, (program() + "/a.wav").c_str(), later, 0);
    ::utimensat(AT_FDCWD, (program() + "/b.wav").c_str(), later, 0);

    platform::forgetWorkingFolder();
    platform::workingFolder();
    EXPECT_EQ(readFile(seeded() + "/a.wav"), "upgraded a");
    EXPECT_EQ(readFile(seeded() + "/b.wav"), "the user's b");
    EXPECT_EQ(readFile(seeded() + "/dictionary.txt"), "FIND, REPLACE\r\n"); // missing: seeded again

    // The user's file stays theirs at the next upgrade too.
    writeFile(program() + "/b.wav", "upgraded b again");
    struct timespec latest[2] = {{0, UTIME_OMIT}, {2100000000, 0}};
    ::utimensat(AT_FDCWD, (program() + "/b.wav").c_str(), latest, 0);
    platform::forgetWorkingFolder();
    platform::workingFolder();
    EXPECT_EQ(readFile(seeded() + "/b.wav"), "the user's b");
}

TEST_F(WorkingFolderTest, anExistingFolderKeepsTheUsersFilesAndGainsTheMissingOnes) {
    fs::create_directories(dir.file("mine"));
    writeFile(dir.file("mine") + "/a.wav", "my own a");
    ScopedEnv own("VELLORAN_HOME", dir.file("mine"));
    EXPECT_EQ(platform::workingFolder(), dir.file("mine"));
    EXPECT_EQ(readFile(dir.file("mine") + "/a.wav"), "my own a");
    EXPECT_EQ(readFile(dir.file("mine") + "/b.wav"), "installed b");
}

// Processes that seed at the same moment all end with the one complete folder.
TEST_F(WorkingFolderTest, processesSeedingAtOnceShareTheWinnersFolder) {
    std::vector<pid_t> children;
    for (int i = 0; i < 6; ++i) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                ::_exit(platform::workingFolder() == seeded() ? 0 : 1);
            } catch (...) {
                ::_exit(2);
            }
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    EXPECT_EQ(readFile(seeded() + "/a.wav"), "installed a");
    EXPECT_TRUE(leftovers().empty()) << "a losing seeder left its temporary folder";
}

// An install the user may not read is an error naming the file, never an empty working folder
// that fails later with "File not found".
TEST_F(WorkingFolderTest, anInstallTheUserCannotReadIsAnErrorNamingTheFile) {
    fs::create_directories(dir.file("data"));
    fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
    fs::permissions(dir.file("data"), fs::perms::all);
    fs::permissions(program(), fs::perms::owner_all); // no one else may look inside
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Root reads everything: the check runs as nobody; anyone else loses the right.
        if (::geteuid() == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
        } else if (::chmod(program().c_str(), 0) != 0) {
            ::_exit(3);
        }
        platform::forgetWorkingFolder();
        try {
            platform::workingFolder();
            ::_exit(1); // accepted: the seeding passed over what it could not read
        } catch (const platform::RuntimeError& e) {
            ::_exit(e.description().find(program() + "/") != std::string::npos ? 0 : 2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    fs::permissions(program(), fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "cannot take away the right to read the install here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: accepted; 2: the error did not name the file";
    EXPECT_FALSE(fs::exists(seeded()));
}

// A folder that cannot be made or written names itself and the variable that moves it.
TEST_F(WorkingFolderTest, anUnusableFolderIsAnErrorNamingItAndTheVariable) {
    writeFile(dir.file("plain"), "a file, not a folder");
    struct Case {
        const char* name;
        std::string home, data;
        std::string folder;
    };
    const Case cases[] = {
        {"a data home under a file", "", dir.file("plain") + "/share",
         dir.file("plain") + "/share/velloran"},
        {"VELLORAN_HOME a file", dir.file("plain"), "", dir.file("plain")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv own("VELLORAN_HOME", c.home.empty() ? nullptr : c.home.c_str());
        ScopedEnv dataHome("XDG_DATA_HOME", c.data.empty() ? nullptr : c.data.c_str());
        platform::forgetWorkingFolder();
        try {
            platform::workingFolder();
            FAIL() << "an unusable working folder was accepted";
        } catch (const platform::RuntimeError& e) {
            EXPECT_NE(e.description().find(c.folder), std::string::npos) << e.description();
            EXPECT_NE(e.description().find("VELLORAN_HOME"), std::string::npos) << e.description();
        }
    }
}

} // namespace
