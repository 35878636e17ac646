/*
 * Checks which output paths are refused before anything is written there. outputRefusal returns an
 * error to refuse a path and nothing to accept it; it looks at the characters of the name, at the
 * program's own files, at what already exists at the path, and at a list of files the run itself
 * uses. Each test pairs refusals with close neighbours that must pass, so a guard that refuses too
 * much fails as well.
 */
#include "OutputGuard.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;
using namespace std::string_literals;
using construction::outputRefusal;

namespace {

// Outputs checked against a private program folder (its own working folder) and a folder of
// the user's.
class OutputGuardTest : public ::testing::Test {
  protected:
    // An empty string means accepted, so one comparison checks both the verdict and the full
    // message.
    std::string refusal(const std::string& path, const std::vector<std::string>& also = {}) {
        const std::optional<platform::RuntimeError> e = outputRefusal(path, also);
        return e ? e->description() : "";
    }

    PrivateProgramFolder program;
    TempDir user;
};

TEST_F(OutputGuardTest, theProgramsOwnFilesAreRefusedInItsFoldersOnly) {
    for (const char* own :
         {"segjoin", "velloran", "libgrellon.so", "libvelloran_window.so", "velloran.htm",
          "dictionary.txt", "CHARREPLACEMENT.TXT", "E.wav", "CSVPromptConstruction.log",
          "MultiWAVChunk7.wav", "velloran.portable", ".velloran-seeded", "velloran_fr.dll"}) {
        EXPECT_EQ(refusal(program.file(own)),
                  "the output is one of the program's own files: " + program.file(own));
        // The same name elsewhere is the user's.
        EXPECT_EQ(refusal(user.file(own)), "") << own;
    }
    // The program's folder as such is not closed to outputs: only the names of its own files are.
    EXPECT_EQ(refusal(program.file("hello.wav")), "");
    // The folder is the same whatever the path says: through a link, or with dots.
    fs::create_directory_symlink(program.path(), user.path() / "prog");
    EXPECT_NE(refusal(user.file("prog/segjoin")), "");
    // The subfolder has to exist, or the file system could not resolve "sub/..".
    fs::create_directory(program.path() / "sub");
    EXPECT_NE(refusal(program.file("sub/../segjoin")), "");
}

TEST_F(OutputGuardTest, aNameWithAControlCharacterIsRefused) {
    // The length 10 is given because the constructor would otherwise stop at the NUL and test
    // plain "e.wav": five characters, the NUL, and four of "junk".
    for (const std::string& name :
         {std::string("e.wav\0junk", 10), std::string("a\x01.wav"), std::string("tab\t.wav"),
          std::string("new\nline.wav"), std::string("del\x7f.wav")}) {
        const std::optional<platform::RuntimeError> e = outputRefusal(user.file(name));
        // This must stop the test, as the lines below read through the optional, which is
        // undefined when it is empty.
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(e->number(), platform::err::BadFileNameOrNumber);
        EXPECT_EQ(e->description().find_first_of(std::string("\0\x01\t\n\x7f", 5)),
                  std::string::npos)
            << "the message shows the name escaped";
    }
    // The suffix s keeps the NUL inside the string; the message has the four printable characters
    // \x00 in its place.
    EXPECT_EQ(refusal(user.file("e.wav\0junk"s)),
              "the output's name has a control character: " + user.file("e.wav\\x00junk"));
    EXPECT_EQ(refusal(user.file("caf\xc3\xa9 \"1\".wav")), "") << "UTF-8 and quotes are names";
}

TEST_F(OutputGuardTest, anExistingOutputMustBeARegularFileOrALinkToOneOrToNothing) {
    writeFile(user.file("old.wav"), "old");
    fs::create_symlink(user.file("old.wav"), user.path() / "link.wav");
    fs::create_symlink(user.file("absent.wav"), user.path() / "dangling.wav");
    EXPECT_EQ(refusal(user.file("old.wav")), "");
    EXPECT_EQ(refusal(user.file("link.wav")), "");
    // A link to nothing passes like a name that does not exist yet.
    EXPECT_EQ(refusal(user.file("dangling.wav")), "");
    EXPECT_EQ(refusal(user.file("new.wav")), "");

    ASSERT_EQ(::mkfifo(user.file("fifo").c_str(), 0600), 0);
    fs::create_directory(user.path() / "folder");
    fs::create_directory_symlink(user.path() / "folder", user.path() / "folderlink");
    fs::create_symlink(user.file("fifo"), user.path() / "fifolink");
    EXPECT_EQ(refusal(user.file("fifo")), "the output is a named pipe: " + user.file("fifo"));
    EXPECT_EQ(refusal(user.file("folder")), "the output is a folder: " + user.file("folder"));
    EXPECT_EQ(refusal(user.file("folderlink")),
              "the output is a link to a folder: " + user.file("folderlink"));
    EXPECT_EQ(refusal(user.file("fifolink")),
              "the output is a link to a named pipe: " + user.file("fifolink"));
    EXPECT_EQ(refusal("/dev/null"), "the output is a character device: /dev/null");

    // A link to a process's open file (as /dev/stdout is) is refused even when that file is a
    // regular one: the link, a file of the system, would be replaced.
    const int fd = ::open(user.file("old.wav").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // old.wav was accepted above both directly and through a link, so the refusals here can only
    // come from the entry under /proc, whether named itself or reached through another link.
    const std::string descriptor = "/proc/self/fd/" + std::to_string(fd);
    fs::create_symlink(descriptor, user.path() / "stdout");
    EXPECT_EQ(refusal(user.file("stdout")),
              "the output is a link to a process's open file: " + user.file("stdout"));
    EXPECT_EQ(refusal(descriptor), "the output is a link to a process's open file: " + descriptor);
    ::close(fd);
}

TEST_F(OutputGuardTest, theRunsOwnFilesAreRefusedByFolderAndCaseBlindName) {
    const std::string csv = user.file("prompts.csv");
    writeFile(csv, "FILE, TEXT\r\n");
    fs::create_directory_symlink(user.path(), user.path() / "same");
    // Folder and name both differ in spelling from the listed file: the folder goes through a
    // link, the name is in capitals.
    EXPECT_EQ(refusal(user.file("same/PROMPTS.CSV"), {csv}),
              "the output is a file this run reads or writes: " + user.file("same/PROMPTS.CSV"));
    EXPECT_EQ(refusal(user.file("prompts.csv.wav"), {csv}), "");
    // Without the list the same existing file is accepted, so the refusal above rests on the list
    // alone.
    EXPECT_EQ(refusal(user.file("prompts.csv"), {}), "");
}

} // namespace
