/*
 * Runs the real segjoin program as a child process and checks its exit code, its exact output and
 * the files it leaves behind. The fixture gives each test its own folder with three small sources
 * and a trace settings file, which the runs find through SEGJOIN_TRACE_INI. Most tests run the
 * program to its end, while the last ones hold it part-way on a FIFO, so that signals and a dying
 * parent meet it with its temporary file already made. Tests of ownership and modes behave
 * differently for root and for a normal user, and are skipped where the needed user cannot be had.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

// POSIX leaves this declaration to the program; HeldSegjoin copies the test's own environment from
// it.
extern char** environ;

using namespace testsupport;

namespace {

const std::string kUsage = "usage: segjoin <srcfile1> [<srcfile2>...] <dstfile>\n";
// The carriage return comes first and no newline follows, so each test adds "\n" only where the
// program is expected to close the line.
const std::string kProgress = "\rsegjoin: 100 percent complete";

class SegjoinTest : public ::testing::Test {
  protected:
    // The settings path must be set before level() is called, since level() writes to it.
    void SetUp() override {
        ini = dir.file("trace.ini");
        level(1);
        // Samples are 32-bit values with the 16-bit sample in the upper half: 1 << 16 is the
        // 16-bit sample 1.
        writeWav(dir.file("one.wav"), {1 << 16, 2 << 16, 3 << 16});
        writeWav(dir.file("two.wav"), {-4 << 16});
        writeWav(dir.file("three.wav"), {5 << 16, 6 << 16});
    }
    // The file is written whole, so settings from an earlier call do not survive; a test can
    // change the level between two runs.
    void level(int n) { writeFile(ini, "[TRACE]\nLevel=" + std::to_string(n) + "\n"); }

    RunResult segjoin(std::vector<std::string> args) {
        args.insert(args.begin(), binDir() + "/segjoin");
        return run(args, {{"SEGJOIN_TRACE_INI", ini}});
    }

    // segjoin run by an unprivileged user: nobody when the test runs as root (the folder and
    // its files opened to them), else the current user. Empty when it cannot be done.
    std::optional<RunResult> segjoinAsNormalUser(std::vector<std::string> args,
                                                 const std::map<std::string, std::string>& env) {
        args.insert(args.begin(), binDir() + "/segjoin");
        if (::geteuid() == 0) {
            // Root needs setpriv to drop its identity. Without it the result is empty, and the
            // callers skip their test instead of failing it.
            if (!haveProgram("setpriv"))
                return std::nullopt;
            // The unprivileged run must be able to create its temporary here and rename it over
            // the destination, which takes write permission on the folder and not on the file.
            fs::permissions(dir.path(), fs::perms::all);
            for (const char* name : {"trace.ini", "one.wav", "two.wav", "three.wav"})
                fs::permissions(dir.file(name), fs::perms::owner_all | fs::perms::group_read |
                                                    fs::perms::others_read);
            // This goes in front of the program path inserted above, so setpriv starts segjoin
            // with the remaining arguments under the new user and group.
            args.insert(args.begin(),
                        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        }
        std::map<std::string, std::string> all = env;
        // emplace keeps an existing key, so a settings path passed in env wins over the fixture's.
        all.emplace("SEGJOIN_TRACE_INI", ini);
        RunResult r = run(args, all);
        if (::geteuid() == 0 && r.exitCode != 0 && r.out.empty())
            return std::nullopt; // setpriv itself failed
        return r;
    }

    // lstat describes a symbolic link itself and not its target. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value; after a failure the caller gets a
    // zeroed struct.
    struct stat statOf(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st;
    }

    TempDir dir;
    std::string ini;
};

TEST_F(SegjoinTest, tooFewArgumentsPrintUsageAndTouchNothing) {
    // No arguments at all, then a single name, which leaves no destination.
    for (const auto& args : {std::vector<std::string>{}, {dir.file("one.wav")}}) {
        RunResult r = segjoin(args);
        EXPECT_EQ(r.exitCode, 255);
        EXPECT_EQ(r.out, kUsage);
    }
}

TEST_F(SegjoinTest, oneSourceMakesACopyInItsFormat) {
    // An 8-bit sample is the top byte of the 32-bit value: these are 16 steps above the middle and
    // 32 below it, so both come back without rounding. The unusual rate shows that the output
    // takes its rate from the source.
    writeWav(dir.file("u8.wav"), {0x10000000, -0x20000000}, 22050, 1, 0x0005 /* PCM_U8 */);
    RunResult r = segjoin({dir.file("u8.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kProgress + "\n");
    WavData out = readWav(dir.file("out.wav"));
    EXPECT_EQ(out.sampleRate, 22050);
    EXPECT_EQ(out.samples, (std::vector<int>{0x10000000, -0x20000000}));
}

TEST_F(SegjoinTest, sourcesAreJoinedInOrderAndOnlyFirstProgressLineIsClosed) {
    RunResult r = segjoin(
        {dir.file("one.wav"), dir.file("two.wav"), dir.file("three.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 0);
    // Three sources give three progress texts but one newline, after the first.
    EXPECT_EQ(r.out, kProgress + "\n" + kProgress + kProgress);
    EXPECT_EQ(readWav(dir.file("out.wav")).samples,
              (std::vector<int>{1 << 16, 2 << 16, 3 << 16, -4 << 16, 5 << 16, 6 << 16}));
}

TEST_F(SegjoinTest, sourcesThatComeAgainAreJoinedEachTimeInOrder) {
    // A source larger than what is kept in memory, the first source again, a name in another
    // letter case, and a source whose last use comes after others'.
    std::vector<int> big(40000);
    // The values run from 0 to 29999 and start again, which keeps them inside the 16-bit range;
    // the 40000 samples make 80000 bytes of audio.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<int>(i % 30000) << 16;
    writeWav(dir.file("big.wav"), big);
    const std::vector<int> one{1 << 16, 2 << 16, 3 << 16}, two{-4 << 16}, three{5 << 16, 6 << 16};
    // Only two.wav exists, so TWO.WAV can be opened only if source names are matched without
    // regard to case.
    RunResult r = segjoin({dir.file("one.wav"), dir.file("two.wav"), dir.file("big.wav"),
                           dir.file("one.wav"), dir.file("TWO.WAV"), dir.file("big.wav"),
                           dir.file("three.wav"), dir.file("two.wav"), dir.file("out.wav")});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<int> expected;
    // The same order as the arguments, by pointer to avoid copying the parts. It comes to 80011
    // samples: big twice, and 11 from the small sources.
    const std::vector<const std::vector<int>*> order{&one, &two, &big,   &one,
                                                     &two, &big, &three, &two};
    for (const std::vector<int>* part : order)
        expected.insert(expected.end(), part->begin(), part->end());
    EXPECT_EQ(readWav(dir.file("out.wav")).samples, expected);
}

TEST_F(SegjoinTest, existingDestinationIsReplaced) {
    // The old file has 1000 samples and the new one a single sample, so anything kept from the old
    // one breaks the exact comparison.
    writeWav(dir.file("out.wav"), std::vector<int>(1000, 9 << 16));
    ASSERT_EQ(segjoin({dir.file("two.wav"), dir.file("out.wav")}).exitCode, 0);
    EXPECT_EQ(readWav(dir.file("out.wav")).samples, (std::vector<int>{-4 << 16}));
}

TEST_F(SegjoinTest, missingFirstSourceIsReportedWithItsPosition) {
    // Level 3 adds the TracePosition line before the message; at level 1 the message for a missing
    // source stands alone.
    level(3);
    RunResult r = segjoin({dir.file("missing.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 255);
    // The number in parentheses tells the failures apart, and the tests compare it exactly: 44 for
    // a first source that cannot be opened, 50 for one whose format cannot be read, 55 for the
    // destination, 83 for opening a later source and 90 for copying one.
    EXPECT_EQ(r.out, "wavutils/segjoin(44) : *** TracePosition\n"
                     "segjoin: unable to open file: " +
                         dir.file("missing.wav") + "\n");
    EXPECT_FALSE(fs::exists(dir.file("out.wav")));
}

// A failed run leaves the old destination as it was (or none), and no temporary file.
TEST_F(SegjoinTest, missingSecondSourceLeavesTheOldDestinationAsItWas) {
    level(3);
    RunResult r = segjoin(
        {dir.file("one.wav"), dir.file("missing.wav"), dir.file("three.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 255);
    // The first source was already copied, so its finished progress line comes before the error.
    EXPECT_EQ(r.out, kProgress + "\n" + "wavutils/segjoin(83) : *** TracePosition\n" +
                         "segjoin: unable to open file: " + dir.file("missing.wav") + "\n");
    EXPECT_FALSE(fs::exists(dir.file("out.wav")));

    // The old content need not be a WAV file, because a failed run must leave its bytes alone
    // whatever they are.
    writeFile(dir.file("out.wav"), "the good old prompt");
    r = segjoin({dir.file("one.wav"), dir.file("missing.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(readFile(dir.file("out.wav")), "the good old prompt");
    // rfind with position 0 matches only at the start, so this looks for names that begin with a
    // dot, as the program's temporaries do. The iterator itself leaves out "." and "..".
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().rfind(".", 0), std::string::npos) << e.path();
}

// A source whose data chunk was cut short fails the run with its name; nothing is written.
TEST_F(SegjoinTest, aSourceCutShortIsNamedAndFailsTheRun) {
    writeWav(dir.file("long.wav"), std::vector<int>(400, 1 << 20));
    // The 400 samples take 800 bytes. Cutting 100 bytes off the end loses 50 samples, while the
    // header still promises all of them.
    fs::resize_file(dir.file("long.wav"), fs::file_size(dir.file("long.wav")) - 100);
    // The cut file comes first in one run and second in the other, since the first source and the
    // later ones are reported from different places.
    for (const auto& sources :
         {std::vector<std::string>{dir.file("long.wav"), dir.file("one.wav")},
          std::vector<std::string>{dir.file("one.wav"), dir.file("long.wav")}}) {
        std::vector<std::string> args = sources;
        args.push_back(dir.file("out.wav"));
        RunResult r = segjoin(args);
        EXPECT_EQ(r.exitCode, 255);
        // The message is searched for and not compared whole, because with the cut file second the
        // progress of one.wav is printed before it.
        EXPECT_NE(r.out.find("segjoin: unable to open file: " + dir.file("long.wav") + "\n"),
                  std::string::npos)
            << r.out;
        EXPECT_FALSE(fs::exists(dir.file("out.wav")));
    }
}

TEST_F(SegjoinTest, aDestinationThatIsOneOfTheSourcesIsRefusedUntouched) {
    const std::string before = readFile(dir.file("two.wav"));
    RunResult r = segjoin({dir.file("one.wav"), dir.file("two.wav"), dir.file("two.wav")});
    EXPECT_EQ(r.exitCode, 255);
    // No progress text comes before the message, so the refusal happens before any source is
    // copied.
    EXPECT_EQ(r.out,
              "segjoin: the destination is one of the sources: " + dir.file("two.wav") + "\n");
    EXPECT_EQ(readFile(dir.file("two.wav")), before);
    // The same file under another name, or in another letter case, is the same file.
    fs::create_hard_link(dir.file("two.wav"), dir.file("alias.wav"));
    // These two names have nothing in common as text. TWO.WAV leads to two.wav, and alias.wav is a
    // hard link to it, so only comparing the files themselves finds the clash.
    EXPECT_EQ(segjoin({dir.file("TWO.WAV"), dir.file("alias.wav")}).exitCode, 255);
    EXPECT_EQ(readFile(dir.file("two.wav")), before);
}

// The destination is the name given, exactly: a file whose name differs only in case is
// another file and stays as it was.
TEST_F(SegjoinTest, destinationIsTheNameGivenExactlyAndALinkNotItsTarget) {
    // Sources are found in any letter case, but a destination must not be, or this run would
    // replace Greeting.wav.
    writeFile(dir.file("Greeting.wav"), "old");
    EXPECT_EQ(segjoin({dir.file("one.wav"), dir.file("greeting.wav")}).exitCode, 0);
    EXPECT_EQ(readFile(dir.file("Greeting.wav")), "old");
    EXPECT_EQ(readWav(dir.file("greeting.wav")).samples.size(), 3u);

    writeFile(dir.file("target.wav"), "kept");
    fs::create_symlink(dir.file("target.wav"), dir.file("link.wav"));
    EXPECT_EQ(segjoin({dir.file("one.wav"), dir.file("link.wav")}).exitCode, 0);
    EXPECT_EQ(readFile(dir.file("target.wav")), "kept");
    // The finished file takes the place of the link, so the path is now a regular file and the old
    // target is no longer tied to it.
    EXPECT_FALSE(fs::is_symlink(dir.file("link.wav")));
    struct stat st;
    ASSERT_EQ(::stat(dir.file("link.wav").c_str(), &st), 0);
    // The mask can only be read by setting it, so it is set to 0 and put back at once. The child
    // inherits it: with a mask of 022 the new file should be 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "a new file's permissions";
}

// A voice service may read its prompts through their group: a rebuilt prompt stays theirs.
TEST_F(SegjoinTest, asRootRebuildingAnotherUsersRecordingKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can rebuild another user's recording";
    const std::string out = dir.file("prompt.wav");
    writeFile(out, "old");
    ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    ASSERT_EQ(segjoin({dir.file("one.wav"), out}).exitCode, 0);
    const struct stat st = statOf(out);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    // 07777 also covers the set-user, set-group and sticky bits, so one added by the rebuild would
    // show.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readWav(out).samples.size(), 3u);
}

TEST_F(SegjoinTest, aNormalUserRebuildingTheirOwnRecordingKeepsItsMode) {
    const std::string out = dir.file("prompt.wav");
    writeFile(out, "old");
    // As root the recording is given to the user that segjoinAsNormalUser switches to, so that it
    // is their own; otherwise the current user owns it already.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    const struct stat before = statOf(out);
    const auto r = segjoinAsNormalUser({dir.file("one.wav"), out}, {});
    if (!r)
        GTEST_SKIP() << "cannot run segjoin as an unprivileged user here";
    ASSERT_EQ(r->exitCode, 0) << r->out;
    const struct stat after = statOf(out);
    // A replacing file exists beside the old one until the rename, so the two cannot share an
    // inode number. An equal number would mean the recording was written in place.
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by rename";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(readWav(out).samples.size(), 3u);
}

// The rename cannot work in a folder the user cannot write, but the recording takes writes:
// it is overwritten in place from a finished temporary in $TMPDIR.
TEST_F(SegjoinTest, aWritableRecordingInAFolderThatCannotBeWrittenIsOverwrittenInPlace) {
    TempDir tmp;
    // The unprivileged run makes its temporary in this second folder, so it must be open to that
    // user too.
    fs::permissions(tmp.path(), fs::perms::all);
    fs::create_directory(dir.file("prompts"));
    const std::string out = dir.file("prompts/prompt.wav");
    // The old recording is longer than the four samples that replace it, so audio left over from
    // it would show in the comparison below.
    writeWav(out, std::vector<int>(5000, 9 << 16));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    // Without write permission nothing can be created or renamed in the folder, even by its owner.
    // It comes last because the recording had to be created there first.
    ASSERT_EQ(::chmod(dir.file("prompts").c_str(), 0555), 0);
    const struct stat before = statOf(out);
    // The folder's mode is put back straight after the run, before a skip or a failed check can
    // leave the test with a folder that cannot be emptied.
    const auto r = segjoinAsNormalUser({dir.file("one.wav"), dir.file("two.wav"), out},
                                       {{"TMPDIR", tmp.path().string()}});
    ::chmod(dir.file("prompts").c_str(), 0755);
    if (!r)
        GTEST_SKIP() << "cannot run segjoin as an unprivileged user here";
    ASSERT_EQ(r->exitCode, 0) << r->out;
    const struct stat after = statOf(out);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(readWav(out).samples, (std::vector<int>{1 << 16, 2 << 16, 3 << 16, -4 << 16}));
    EXPECT_TRUE(fs::is_empty(tmp.path())) << "the temporary and the kept original are gone";
}

// Gives the lowest bytes of the value, least significant first, as WAV headers store numbers:
// le(8000, 4) is 40 1F 00 00 in hex.
std::string le(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// An 8 kHz mono G.711 WAV file as telephone systems write it (an 18-byte format chunk and a
// fact chunk), or in the plainer form some tools write (a 16-byte format chunk, no fact).
std::string g711Wave(int tag, const std::string& codes, bool plain) {
    // Tag, channels, rate, bytes per second, bytes per frame and bits per sample take 16 bytes;
    // the longer form ends with a two-byte extension size of zero, which makes 18.
    const std::string fmt = le(static_cast<uint32_t>(tag), 2) + le(1, 2) + le(8000, 4) +
                            le(8000, 4) + le(1, 2) + le(8, 2) + (plain ? "" : le(0, 2));
    std::string body = "WAVEfmt " + le(static_cast<uint32_t>(fmt.size()), 4) + fmt;
    if (!plain)
        body += "fact" + le(4, 4) + le(static_cast<uint32_t>(codes.size()), 4);
    body += "data" + le(static_cast<uint32_t>(codes.size()), 4) + codes;
    // RIFF chunks start at even offsets. The padding byte counts in the RIFF size but not in the
    // data size: 5 codes are declared as 5 and take 6 bytes.
    if (codes.size() & 1)
        body += '\0';
    return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
}

// µ-law and A-law sources of one encoding are joined as their bytes, with or without a fact
// chunk, and segjoin never loads libsndfile for them; a source in another encoding still joins,
// converted through libsndfile (which the loader's trace then shows, so the probe can fail).
TEST_F(SegjoinTest, g711SourcesAreJoinedAsTheirBytesWithoutLibsndfile) {
    // LD_DEBUG=libs makes the dynamic loader write its library searches to standard error, where
    // the probe looks for the name.
    const std::map<std::string, std::string> traceLoads{{"SEGJOIN_TRACE_INI", ini},
                                                        {"LD_DEBUG", "libs"}};
    const auto loadsLibsndfile = [](const RunResult& r) {
        return r.err.find("libsndfile") != std::string::npos;
    };
    // The lengths are given because the first string begins with a zero byte, which would
    // otherwise end it at once.
    const std::string first("\x00\x7f\x80\xff\x12", 5), second("\x34\xd5", 2);
    for (const int tag : {7, 6}) {
        SCOPED_TRACE(tag == 7 ? "mu-law" : "A-law");
        writeFile(dir.file("a.wav"), g711Wave(tag, first, false));
        writeFile(dir.file("b.wav"), g711Wave(tag, second, true));
        RunResult r = run({binDir() + "/segjoin", dir.file("a.wav"), dir.file("b.wav"),
                           dir.file("a.wav"), dir.file("out.wav")},
                          traceLoads);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_FALSE(loadsLibsndfile(r)) << r.err;
        // The output has the fuller header even though b.wav has the plain one, and its data is 5
        // + 2 + 5 = 12 codes, unchanged.
        EXPECT_EQ(readFile(dir.file("out.wav")), g711Wave(tag, first + second + first, false));
        const WavData read = readWav(dir.file("out.wav")); // libsndfile reads what was written
        EXPECT_EQ(read.format & 0xFFFF, tag == 7 ? 0x10 /* ULAW */ : 0x11 /* ALAW */);
        EXPECT_EQ(read.samples.size(), 12u);

        // A 16-bit source after a G.711 one is converted into its codes; a G.711 source after
        // a 16-bit one is decoded into 16-bit samples.
        r = run(
            {binDir() + "/segjoin", dir.file("a.wav"), dir.file("one.wav"), dir.file("mixed.wav")},
            traceLoads);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_TRUE(loadsLibsndfile(r)) << "the probe sees libsndfile loaded when it is";
        // The format tag is at offset 20, after "RIFF", the size, "WAVE", "fmt " and the chunk
        // size, four bytes each.
        EXPECT_EQ(readFile(dir.file("mixed.wav")).substr(20, 2), le(static_cast<uint32_t>(tag), 2));
        EXPECT_EQ(readWav(dir.file("mixed.wav")).samples.size(), 8u);
        ASSERT_EQ(segjoin({dir.file("one.wav"), dir.file("b.wav"), dir.file("mixed.wav")}).exitCode,
                  0);
        const WavData widened = readWav(dir.file("mixed.wav"));
        EXPECT_EQ(widened.format & 0xFFFF, 0x0002 /* PCM_16 */);
        ASSERT_EQ(widened.samples.size(), 5u);
        // The last code, 0xD5, is A-law's smallest positive step and µ-law's 716.
        EXPECT_EQ(widened.samples[4], (tag == 6 ? 8 : 716) * 65536);
    }
}

TEST_F(SegjoinTest, laterSourceThatCannotBeCopiedIsNamed) {
    level(3);
    // This source opens without trouble, but its samples cannot follow one.wav's at another rate,
    // so the run fails at the copy and not at the opening.
    writeWav(dir.file("fast.wav"), {7 << 16}, 16000);
    RunResult r = segjoin({dir.file("one.wav"), dir.file("fast.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, kProgress + "\n" + "wavutils/segjoin(90) : *** TracePosition\n" +
                         "segjoin: unable to copy file: " + dir.file("fast.wav") + "\n");
}

TEST_F(SegjoinTest, unreadableFormatFailsSilentlyAtLevelOne) {
    // At level 1 only the exit code tells of this failure; at level 3 the position is printed,
    // still without a message.
    RunResult r = segjoin({fixturesDir() + "/badformat.wav", dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir.file("out.wav")));

    level(3);
    r = segjoin({fixturesDir() + "/badformat.wav", dir.file("out.wav")});
    EXPECT_EQ(r.out, "wavutils/segjoin(50) : *** TracePosition\n");
}

TEST_F(SegjoinTest, destinationThatCannotBeCreatedIsNamed) {
    level(3);
    std::string dst = dir.file("no-such-folder/out.wav");
    RunResult r = segjoin({dir.file("one.wav"), dst});
    EXPECT_EQ(r.exitCode, 255);
    // No progress comes first: the destination is tried before any audio is copied.
    EXPECT_EQ(r.out, "wavutils/segjoin(55) : *** TracePosition\n"
                     "segjoin: unable to create file: " +
                         dst + "\n");
}

TEST_F(SegjoinTest, firstRunWithoutLevelRaisesItToOneOnce) {
    // The file has a setting but no level. The run must add Level=1 and keep the other line; the
    // second run finds the level stored and no longer announces it.
    writeFile(ini, "[TRACE]\nOutputTo=Console\n");
    RunResult r = segjoin({dir.file("two.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "TraceLevel=1\n" + kProgress + "\n");
    EXPECT_NE(readFile(ini).find("Level=1"), std::string::npos);
    EXPECT_NE(readFile(ini).find("OutputTo=Console"), std::string::npos);

    r = segjoin({dir.file("two.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.out, kProgress + "\n");
}

TEST_F(SegjoinTest, unwritableSettingsFileChangesNothingElse) {
    RunResult r = run({binDir() + "/segjoin", dir.file("one.wav"), dir.file("out.wav")},
                      {{"SEGJOIN_TRACE_INI", dir.file("no-such-folder/deeper/trace.ini")}});
    EXPECT_EQ(r.exitCode, 0);
    // The raised level is announced even though it cannot be stored, and the join still succeeds.
    EXPECT_EQ(r.out, "TraceLevel=1\n" + kProgress + "\n");
    EXPECT_EQ(readWav(dir.file("out.wav")).samples.size(), 3u);
}

TEST_F(SegjoinTest, percentInPathIsPrintedLiterally) {
    // If the message were used as a printf format, these would read arguments that were never
    // passed, and %n would write through one.
    std::string odd = dir.file("100%s %d %n.wav");
    RunResult r = segjoin({odd, dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, "segjoin: unable to open file: " + odd + "\n");
}

TEST_F(SegjoinTest, unknownOutputTargetSilencesOutputButNotTheWork) {
    // Level 3 would print the most, so the empty output comes from the unknown target and not from
    // a low level.
    writeFile(ini, "[TRACE]\nLevel=3\nOutputTo=LPT1\n");
    RunResult r = segjoin({dir.file("one.wav"), dir.file("two.wav"), dir.file("out.wav")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readWav(dir.file("out.wav")).samples.size(), 4u);
}

// A run held part-way: its later source is a FIFO that nobody writes, so segjoin waits in
// opening it, with its temporary made and the first source copied.
class HeldSegjoin {
  public:
    // Starts `program args...` with the extra environment; the FIFO is made at fifo.
    HeldSegjoin(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                const std::string& fifo) {
        // The FIFO must exist before the program starts; otherwise the run would report a missing
        // source instead of waiting on it.
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e)
            envStrings.emplace_back(*e);
        for (const auto& [k, v] : env)
            envStrings.push_back(k + "=" + v);
        // These arrays only point into argv and envStrings. envp is filled after envStrings is
        // complete, because a growing vector may move its strings and leave the pointers dangling.
        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // posix_spawn finds the end of both arrays by a null pointer.
        args.push_back(nullptr);
        for (std::string& e : envStrings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // posix_spawn does not search PATH, so the first argument must be a path to the program.
        EXPECT_EQ(::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Covers a test that leaves early through a failed ASSERT: the held process would otherwise
    // wait on its FIFO for good. The waitpid keeps it from staying a zombie.
    ~HeldSegjoin() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // The wait status, once the process has ended.
    int reap() {
        // The exchange below clears pid_, so the destructor cannot kill an unrelated process that
        // was later given the same number.
        int status = 0;
        ::waitpid(std::exchange(pid_, -1), &status, 0);
        return status;
    }

  private:
    pid_t pid_ = -1;
};

// Waits up to the limit for the condition.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tried before the clock is read, so it is tested at least once whatever the
    // limit.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// True while the process exists and is not a zombie waiting for a parent to reap it.
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The command name stands in parentheses and may itself contain spaces or a ')', so the last
    // ')' is the one that ends it. The state letter is two places on: in "123 (sh) S" the ')' is
    // at 7 and the S at 9.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST_F(SegjoinTest, aRunEndedBySigtermOrSigintLeavesNoTemporaryAndNoDestination) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // A new folder for each signal, so that the second pass finds no FIFO or temporary from
        // the first.
        TempDir out;
        writeFile(out.file("out.wav"), "the old prompt");
        HeldSegjoin run(
            {binDir() + "/segjoin", dir.file("one.wav"), out.file("fifo"), out.file("out.wav")},
            {{"SEGJOIN_TRACE_INI", ini}}, out.file("fifo"));
        const std::string temporary = out.file(".out.wav.replacing");
        // The signal must come after the temporary is made, or there would be nothing to clean up
        // and the check below would prove nothing.
        ASSERT_TRUE(eventually([&] { return fs::exists(temporary); }, std::chrono::seconds(60)));
        ::kill(run.pid(), signal);
        const int status = run.reap();
        // The process must die of the signal itself and not exit with a code, so that whoever
        // started it can see why it ended.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(fs::exists(temporary));
        EXPECT_EQ(readFile(out.file("out.wav")), "the old prompt");
    }
}

TEST_F(SegjoinTest, aLeftoverWhoseWriterIsGoneIsRemovedOneBeingWrittenIsNot) {
    const std::string leftover = dir.file(".out.wav.replacing");
    // Nobody holds a lock on this file, which is what marks it as left behind.
    writeFile(leftover, "left by a killed run");
    ASSERT_EQ(segjoin({dir.file("one.wav"), dir.file("out.wav")}).exitCode, 0);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(readWav(dir.file("out.wav")).samples.size(), 3u);

    // A live writer holds its temporary locked: the run writes under another name.
    writeFile(leftover, "being written");
    // The lock lasts as long as this descriptor is open, so it is closed only after the run.
    // O_CLOEXEC keeps segjoin from inheriting the descriptor and the lock with it.
    const int held = ::open(leftover.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    RunResult r = segjoin({dir.file("three.wav"), dir.file("out.wav")});
    ::close(held);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(readFile(leftover), "being written");
    EXPECT_EQ(readWav(dir.file("out.wav")).samples.size(), 2u);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // The exact list also shows that the temporary made under another name is gone. It is sorted
    // first because a folder is listed in no fixed order.
    EXPECT_EQ(names, (std::vector<std::string>{".out.wav.replacing", "one.wav", "out.wav",
                                               "three.wav", "trace.ini", "two.wav"}));
}

TEST_F(SegjoinTest, aParentThatIsAlreadyGoneEndsTheRunAtOnceWritingNothing) {
    // With no settings file, a run that got as far as storing the level would create one, which
    // the last check of this part would notice.
    fs::remove(ini);
    // Process 1 did not start this run, so the parent named here counts as gone.
    RunResult r = run({binDir() + "/segjoin", dir.file("one.wav"), dir.file("out.wav")},
                      {{"SEGJOIN_TRACE_INI", ini}, {"VELLORAN_PARENT_PID", "1"}});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir.file("out.wav")));
    EXPECT_FALSE(fs::exists(ini)) << "the trace level was stored";
    // With its real parent named, the run goes on.
    RunResult sh = run({"/bin/sh", "-c", "VELLORAN_PARENT_PID=$$ \"$0\" \"$@\"; exit $?",
                        binDir() + "/segjoin", dir.file("one.wav"), dir.file("out.wav")},
                       {{"SEGJOIN_TRACE_INI", ini}});
    EXPECT_EQ(sh.exitCode, 0) << sh.out;
    EXPECT_TRUE(fs::exists(dir.file("out.wav")));
}

// The program that started segjoin is killed outright: segjoin ends by itself (nothing else
// would end its wait on the FIFO), removing its temporary, and puts nothing in the
// destination's place.
TEST_F(SegjoinTest, aRunWhoseParentIsKilledEndsAndLeavesNothing) {
    TempDir out;
    const std::string pidFile = out.file("segjoin.pid");
    // Here the held process is the shell, and segjoin is its background child. The shell writes
    // the child's number from $! to a file and then waits, so it stays alive as the parent until
    // it is killed.
    HeldSegjoin parent(
        {"/bin/sh", "-c",
         "VELLORAN_PARENT_PID=$$ \"$0\" \"$@\" >/dev/null & echo $! >" + pidFile + "; wait",
         binDir() + "/segjoin", dir.file("one.wav"), out.file("fifo"), out.file("out.wav")},
        {{"SEGJOIN_TRACE_INI", ini}}, out.file("fifo"));
    const std::string temporary = out.file(".out.wav.replacing");
    ASSERT_TRUE(eventually([&] { return fs::exists(temporary); }, std::chrono::seconds(60)));
    // The shell creates the file before echo writes to it, so an existing file may still be empty.
    ASSERT_TRUE(eventually([&] { return fs::exists(pidFile) && fs::file_size(pidFile) > 0; },
                           std::chrono::seconds(60)));
    const pid_t child = static_cast<pid_t>(std::stol(readFile(pidFile)));
    // Makes sure the child is alive before its parent is killed, or its absence afterwards would
    // mean nothing.
    ASSERT_TRUE(running(child));
    ::kill(parent.pid(), SIGKILL);
    parent.reap();
    EXPECT_TRUE(eventually([&] { return !running(child); }, std::chrono::seconds(60)))
        << "segjoin goes on without its parent";
    // After a failed wait the child is ended here, so that it does not outlive the test; it is no
    // child of the test, and HeldSegjoin would not do it.
    if (running(child))
        ::kill(child, SIGKILL);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_FALSE(fs::exists(out.file("out.wav")));
}

} // namespace
