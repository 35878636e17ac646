#include "G711.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "TestSupport.h"
#include "WorkingFolder.h"
#include "frmConstructAlphabet.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;
using alphabet::frmConstructAlphabet;

namespace {

// The character files and their ITA2 codes (bits 1 to 5, 1 = mark), with the figure file that
// shares each letter's code.
struct Row {
    const char* file;
    const char* code;
    const char* figure;
};
const Row kRows[] = {
    {"a.wav", "11000", "dash.wav"},      {"b.wav", "10011", "question.wav"},
    {"c.wav", "01110", "colon.wav"},     {"d.wav", "10010", "dollar.wav"},
    {"e.wav", "10000", "3.wav"},         {"f.wav", "10110", "exclamation.wav"},
    {"g.wav", "01011", "and.wav"},       {"h.wav", "00101", "pound.wav"},
    {"i.wav", "01100", "8.wav"},         {"j.wav", "11010", "singlequote.wav"},
    {"k.wav", "11110", "leftparen.wav"}, {"l.wav", "01001", "rightparen.wav"},
    {"m.wav", "00111", "period.wav"},    {"n.wav", "00110", "comma.wav"},
    {"o.wav", "00011", "9.wav"},         {"p.wav", "01101", "0.wav"},
    {"q.wav", "11101", "1.wav"},         {"r.wav", "01010", "4.wav"},
    {"s.wav", "10100", nullptr},         {"t.wav", "00001", "5.wav"},
    {"u.wav", "11100", "7.wav"},         {"v.wav", "01111", "semicolon.wav"},
    {"w.wav", "11001", "2.wav"},         {"x.wav", "10111", "slash.wav"},
    {"y.wav", "10101", "6.wav"},         {"z.wav", "10001", "quote.wav"},
    {"space.wav", "00100", nullptr},     {"LTRS.wav", "11111", nullptr},
    {"FIGS.wav", "11011", nullptr},
};

class AlphabetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Start from a folder without a segment set, to see what the build writes.
        for (const Row& r : kRows) {
            fs::remove(dir.path() / r.file);
            if (r.figure)
                fs::remove(dir.path() / r.figure);
        }
        fs::remove(dir.path() / "spacetic.wav");
        fs::remove(dir.path() / "marktic.wav");
    }
    std::set<std::string> listing() {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    std::vector<int> elements(const std::string& code, const std::string& rate) {
        std::vector<int> mark = readWav(dir.file("marktic" + rate + "baud.wav")).samples;
        std::vector<int> space = readWav(dir.file("spacetic" + rate + "baud.wav")).samples;
        std::vector<int> all = space; // start
        for (char bit : code) {
            const std::vector<int>& e = bit == '1' ? mark : space;
            all.insert(all.end(), e.begin(), e.end());
        }
        for (int stop = 0; stop < 2; ++stop)
            all.insert(all.end(), mark.begin(), mark.end());
        return all;
    }

    PrivateProgramFolder dir;
    ScriptedHost host;
};

TEST_F(AlphabetTest, opensWithTheFirstRateChosen) {
    frmConstructAlphabet form(host);
    form.optBaudot45.Value = false;
    form.optBaudot110.Value = true;
    form.Form_Load();
    EXPECT_TRUE(form.optBaudot45.Value);
    EXPECT_FALSE(form.optBaudot110.Value);
    EXPECT_EQ(form.Caption, "Construct Alphabet");
    EXPECT_EQ(form.optBaudot45.Caption, "Baudot - 45.45 baud");
    form.cmdExit_Click();
    EXPECT_EQ(host.formsClosed, std::vector<std::string>{"frmConstructAlphabet"});
}

TEST_F(AlphabetTest, buildWritesEveryCharacterFromItsCodeAndTheFigureCopies) {
    const std::set<std::string> before = listing();
    frmConstructAlphabet form(host);
    form.cmdCreateAlphabet_Click();
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Done."});
    EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_FALSE(form.lastBuildFailed());

    std::set<std::string> added;
    for (const std::string& name : listing())
        if (!before.count(name))
            added.insert(name);
    std::set<std::string> expected = {"spacetic.wav", "marktic.wav"};
    for (const Row& r : kRows) {
        expected.insert(r.file);
        if (r.figure)
            expected.insert(r.figure);
    }
    added.erase("trace.ini");
    EXPECT_EQ(added, expected);
    EXPECT_EQ(expected.size(), 56u);
    // The builder's own list of its character files (the segment set that the encoder's names
    // are checked against) is exactly what it wrote, each file once.
    const std::vector<std::string> listed = alphabet::SegmentFileNames();
    std::set<std::string> characterFiles = expected;
    characterFiles.erase("spacetic.wav");
    characterFiles.erase("marktic.wav");
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), characterFiles);
    EXPECT_EQ(listed.size(), characterFiles.size());

    EXPECT_EQ(readFile(dir.file("spacetic.wav")), readFile(dir.file("spacetic45baud.wav")));
    EXPECT_EQ(readFile(dir.file("marktic.wav")), readFile(dir.file("marktic45baud.wav")));
    for (const Row& r : kRows) {
        EXPECT_EQ(readWav(dir.file(r.file)).samples, elements(r.code, "45")) << r.file;
        if (r.figure) {
            EXPECT_EQ(readFile(dir.file(r.figure)), readFile(dir.file(r.file))) << r.figure;
        }
    }
    // The last command line, FIGS: start, 11011, two stops.
    EXPECT_EQ(form.commandLine(), "segjoin spacetic.wav marktic.wav marktic.wav spacetic.wav "
                                  "marktic.wav marktic.wav marktic.wav marktic.wav FIGS.wav");
}

TEST_F(AlphabetTest, anotherRateReplacesEverything) {
    frmConstructAlphabet form(host);
    form.cmdCreateAlphabet_Click();
    form.optBaudot45.Value = false;
    form.optBaudot110.Value = true;
    form.cmdCreateAlphabet_Click();
    EXPECT_EQ(readFile(dir.file("marktic.wav")), readFile(dir.file("marktic110baud.wav")));
    EXPECT_EQ(readWav(dir.file("q.wav")).samples, elements("11101", "110"));
    EXPECT_EQ(readFile(dir.file("1.wav")), readFile(dir.file("q.wav")));
}

// What a WAV file's format chunk says, read from its bytes.
struct Header {
    int fmtBytes, tag, channels, rate, bits;
};
Header headerOf(const std::string& path) {
    const std::string b = readFile(path);
    const auto le = [&b](size_t at, int size) {
        int v = 0;
        for (int i = size - 1; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(b.at(at + static_cast<size_t>(i)));
        return v;
    };
    EXPECT_EQ(b.substr(12, 4), "fmt ") << path;
    return {le(16, 4), le(20, 2), le(22, 2), le(24, 4), le(34, 2)};
}

struct EncodingCase {
    forms::OptionButton frmConstructAlphabet::*option;
    int tag;
    std::int16_t (*roundTrip)(std::int16_t);
};
const EncodingCase kG711[] = {
    {&frmConstructAlphabet::optMuLaw, 7,
     [](std::int16_t x) { return wav::g711::ulawToLinear(wav::g711::linearToUlaw(x)); }},
    {&frmConstructAlphabet::optALaw, 6,
     [](std::int16_t x) { return wav::g711::alawToLinear(wav::g711::linearToAlaw(x)); }},
};

// The 16-bit samples as read back from their G.711 codes (libsndfile's 32-bit scale).
std::vector<int> throughCodes(const std::vector<int>& samples, const EncodingCase& e) {
    std::vector<int> out;
    for (int x : samples)
        out.push_back(e.roundTrip(static_cast<std::int16_t>(x / 65536)) * 65536);
    return out;
}

void choose(frmConstructAlphabet& form, forms::OptionButton frmConstructAlphabet::*option) {
    form.optPcm16.Value = form.optMuLaw.Value = form.optALaw.Value = false;
    (form.*option).Value = true;
}

const char* const kSilences[] = {"BlankChar.wav", "silence.wav", "smallsilence.wav"};

std::string originalOf(const std::string& name) {
    return name.substr(0, name.size() - 4) + "-pcm16.wav";
}

// Every file of a G.711 set is in its encoding: the characters are the tics' codes end to end,
// and the blank and the silences are the originals' codes, the originals left as they were.
TEST_F(AlphabetTest, aG711SetHasEveryFileInItsEncodingFromThe16BitOriginals) {
    for (const EncodingCase& e : kG711) {
        SCOPED_TRACE(e.tag);
        host.messages.clear();
        std::map<std::string, std::string> originals;
        for (const char* name : kSilences)
            originals[name] = readFile(dir.file(originalOf(name)));
        frmConstructAlphabet form(host);
        choose(form, e.option);
        form.optBaudot45.Value = false;
        form.optBaudot50.Value = true;
        form.cmdCreateAlphabet_Click();
        ASSERT_EQ(host.messageTexts(), std::vector<std::string>{"Done."});

        std::vector<std::string> names = alphabet::SegmentFileNames();
        names.insert(names.end(), {"spacetic.wav", "marktic.wav"});
        names.insert(names.end(), std::begin(kSilences), std::end(kSilences));
        for (const std::string& name : names) {
            const Header h = headerOf(dir.file(name));
            EXPECT_EQ(h.tag, e.tag) << name;
            EXPECT_EQ(h.bits, 8) << name;
            EXPECT_EQ(h.rate, 8000) << name;
            EXPECT_EQ(h.channels, 1) << name;
            EXPECT_EQ(h.fmtBytes, 18) << name;
        }
        for (const Row& r : kRows) {
            EXPECT_EQ(readWav(dir.file(r.file)).samples, throughCodes(elements(r.code, "50"), e))
                << r.file;
        }
        for (const char* name : kSilences) {
            EXPECT_EQ(readFile(dir.file(originalOf(name))), originals[name]) << name;
            EXPECT_EQ(readWav(dir.file(name)).samples,
                      throughCodes(readWav(dir.file(originalOf(name))).samples, e))
                << name;
        }
    }
}

// Back to 16-bit PCM, the set is byte for byte what a 16-bit build made before: the blank and
// the silences are the originals again, never decoded from their codes.
TEST_F(AlphabetTest, switchingBackTo16BitPcmGivesBackEveryFileByteForByte) {
    std::vector<std::string> names = alphabet::SegmentFileNames();
    names.insert(names.end(), {"spacetic.wav", "marktic.wav"});
    names.insert(names.end(), std::begin(kSilences), std::end(kSilences));
    frmConstructAlphabet form(host);
    form.cmdCreateAlphabet_Click();
    std::map<std::string, std::string> before;
    for (const std::string& name : names)
        before[name] = readFile(dir.file(name));
    for (const char* name : kSilences)
        EXPECT_EQ(before[name], readFile(dir.file(originalOf(name)))) << name;

    choose(form, &frmConstructAlphabet::optMuLaw);
    form.cmdCreateAlphabet_Click();
    EXPECT_EQ(headerOf(dir.file("silence.wav")).tag, 7);
    choose(form, &frmConstructAlphabet::optPcm16);
    form.cmdCreateAlphabet_Click();
    EXPECT_EQ(host.messageTexts(), (std::vector<std::string>{"Done.", "Done.", "Done."}));
    for (const std::string& name : names)
        EXPECT_TRUE(readFile(dir.file(name)) == before[name]) << name;
}

// An installed program: the working folder is seeded from the program folder, and a seeded
// file the user never changed follows the install after an upgrade. An encoded silence is
// not taken back to the install's 16-bit one by an upgrade; once the set is 16-bit again, its
// silences are the install's and follow the next upgrade.
TEST_F(AlphabetTest, encodedSilencesStayThroughAnUpgradeAnd16BitOnesFollowItAgain) {
    TempDir home;
    const std::string work = (home.path() / "work").string();
    ScopedEnv own(platform::kWorkingFolderVariable, work);
    platform::forgetWorkingFolder();
    const auto upgrade = [&](int level) {
        // An upgrade ships the file and its original alike.
        for (const std::string& name : {std::string("silence.wav"), originalOf("silence.wav")})
            writeWav(dir.file(name), std::vector<int>(100, level * 65536));
        platform::forgetWorkingFolder();
        return platform::workingFolder();
    };
    frmConstructAlphabet form(host);
    choose(form, &frmConstructAlphabet::optMuLaw);
    form.cmdCreateAlphabet_Click();
    const std::string encoded = readFile(work + "/silence.wav");
    ASSERT_EQ(headerOf(work + "/silence.wav").tag, 7);
    EXPECT_EQ(readFile(dir.file("silence.wav")), readFile(dir.file(originalOf("silence.wav"))))
        << "the install is never written";

    ASSERT_EQ(upgrade(1), work);
    EXPECT_EQ(readFile(work + "/silence.wav"), encoded) << "an encoded silence stays as built";

    choose(form, &frmConstructAlphabet::optPcm16);
    form.cmdCreateAlphabet_Click();
    EXPECT_EQ(readFile(work + "/silence.wav"), readFile(dir.file("silence.wav")));
    upgrade(2);
    EXPECT_EQ(readFile(work + "/silence.wav"), readFile(dir.file("silence.wav")))
        << "a silence that is the install's again follows the next upgrade";
    EXPECT_EQ(readWav(work + "/silence.wav").samples, std::vector<int>(100, 2 * 65536));
    EXPECT_EQ(host.messageTexts(), (std::vector<std::string>{"Done.", "Done."}));
    platform::forgetWorkingFolder();
}

// Every file of the folder by name with its bytes, the folder's own leftovers included.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] =
            e.is_regular_file() ? readFile(e.path().string()) : std::string("(folder)");
    return files;
}

class FailedBuildTest : public AlphabetTest {
  protected:
    void SetUp() override {
        // A working 16-bit set at 45.45 baud, which a failed build at 110 must leave as it is.
        frmConstructAlphabet first(host);
        first.cmdCreateAlphabet_Click();
        ASSERT_EQ(host.messageTexts(), std::vector<std::string>{"Done."});
        host.messages.clear();
        host.busyChanges.clear();
        // The failing build is µ-law: it would change the blank and the silences too.
        form.optBaudot45.Value = false;
        form.optBaudot110.Value = true;
        form.optPcm16.Value = false;
        form.optMuLaw.Value = true;
    }
    // segjoin that fails for one destination and runs the real one for the others.
    void segjoinFailingFor(const std::string& destination) {
        fs::rename(dir.path() / "segjoin", dir.path() / "segjoin.real");
        writeFile(dir.file("segjoin"), "#!/bin/sh\nfor d; do :; done\n[ \"$d\" = " + destination +
                                           " ] && exit 1\nexec \"$(dirname \"$0\")/segjoin.real\" "
                                           "\"$@\"\n");
        fs::permissions(dir.path() / "segjoin", fs::perms::owner_all);
    }
    // One box, the error, and no "Done."; every file as it was and no temporary folder left.
    void expectFailureAlone(const std::string& error,
                            const std::map<std::string, std::string>& before) {
        EXPECT_EQ(host.messageTexts(),
                  std::vector<std::string>{"(error):" + error +
                                           " in procedure cmdCreateAlphabet_Click of Form "
                                           "frmConstructAlphabet"});
        EXPECT_TRUE(form.lastBuildFailed());
        EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
        const std::map<std::string, std::string> after = snapshot(dir.path());
        for (const auto& [name, bytes] : after)
            EXPECT_EQ(before.count(name), 1u) << "left behind: " << name;
        for (const auto& [name, bytes] : before) {
            ASSERT_EQ(after.count(name), 1u) << "removed: " << name;
            EXPECT_TRUE(after.at(name) == bytes) << "changed: " << name;
        }
    }
    frmConstructAlphabet form{host};
};

TEST_F(FailedBuildTest, aMissingTicStopsTheBuildNamingTheFile) {
    fs::remove(dir.path() / "spacetic110baud.wav");
    const auto before = snapshot(dir.path());
    form.cmdCreateAlphabet_Click();
    expectFailureAlone("53 (File not found: " + dir.file("spacetic110baud.wav") +
                           " (No such file or directory))",
                       before);
}

TEST_F(FailedBuildTest, aMissingOriginalStopsTheBuildNamingIt) {
    fs::remove(dir.path() / "smallsilence-pcm16.wav");
    const auto before = snapshot(dir.path());
    form.cmdCreateAlphabet_Click();
    expectFailureAlone("53 (File not found: " + dir.file("smallsilence-pcm16.wav") +
                           " (No such file or directory))",
                       before);
}

// Only 16-bit PCM is encoded: a tic in another encoding stops an encoded build, named.
TEST_F(FailedBuildTest, aTicThatIsNot16BitPcmStopsAnEncodedBuildNamingIt) {
    writeWav(dir.file("spacetic110baud.wav"), std::vector<int>(73, 1 << 24), 8000, 1,
             0x0005 /* 8-bit PCM */);
    const auto before = snapshot(dir.path());
    form.cmdCreateAlphabet_Click();
    expectFailureAlone("54 (Not 16-bit PCM WAV audio: " + dir.file("spacetic110baud.wav") + ")",
                       before);
}

TEST_F(FailedBuildTest, oneCharacterThatFailsLeavesTheWholeOldSet) {
    segjoinFailingFor("q.wav");
    const auto before = snapshot(dir.path());
    form.cmdCreateAlphabet_Click();
    expectFailureAlone("1002 (segjoin could not build 1 of the 29 character files, the first was "
                       "q.wav)",
                       before);
    // The old set still decodes as one rate: q and its figure at 45.45.
    EXPECT_EQ(readWav(dir.file("q.wav")).samples, elements("11101", "45"));
}

TEST_F(FailedBuildTest, aConcatenatorThatCannotStartIsReportedOnce) {
    fs::remove(dir.path() / "segjoin");
    const auto before = snapshot(dir.path());
    form.cmdCreateAlphabet_Click();
    expectFailureAlone("1002 (segjoin could not build 29 of the 29 character files, the first "
                       "was a.wav)",
                       before);
}

// The replace helper's rules hold for the set: a replaced file keeps its mode, and its owner
// where the system allows (root).
TEST_F(AlphabetTest, replacedFilesKeepTheirModeAndOwner) {
    frmConstructAlphabet form(host);
    form.cmdCreateAlphabet_Click();
    fs::permissions(dir.path() / "q.wav", fs::perms(0640));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(dir.file("q.wav").c_str(), 65534, 65534), 0);
    }
    form.optBaudot45.Value = false;
    form.optBaudot50.Value = true;
    form.cmdCreateAlphabet_Click();
    EXPECT_FALSE(form.lastBuildFailed());
    EXPECT_EQ(readWav(dir.file("q.wav")).samples, elements("11101", "50"));
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("q.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
}

// What a killed build leaves: a temporary folder without its marker is dropped; one whose
// marker says every file was built is finished, even when this build fails; a replace
// helper's temporary beside a file of the set is removed.
TEST_F(AlphabetTest, leftoversOfAKilledBuildAreFinishedOrRemoved) {
    frmConstructAlphabet form(host);
    form.cmdCreateAlphabet_Click(); // the set at 45.45
    host.messages.clear();
    const fs::path unfinished = dir.path() / ".alphabet-build.Unfini";
    fs::create_directory(unfinished);
    writeFile((unfinished / "a.wav").string(), "half");
    const fs::path complete = dir.path() / ".alphabet-build.Comple";
    fs::create_directory(complete);
    writeFile((complete / "b.wav").string(), "new b");
    writeFile((complete / "c.wav").string(), "new c");
    writeFile((complete / "registry.reg").string(), "not ours");
    writeFile((complete / ".complete").string(), "b.wav\nc.wav\nregistry.reg\n../x.wav\n");
    writeFile(dir.file(".d.wav.tmp.999999"), "torn");
    const std::string registry = fs::exists(dir.path() / "registry.reg")
                                     ? readFile(dir.file("registry.reg"))
                                     : std::string("(none)");
    const std::string a = readFile(dir.file("a.wav"));

    fs::remove(dir.path() / "segjoin"); // this build fails, after the leftovers were seen to
    form.cmdCreateAlphabet_Click();
    EXPECT_TRUE(form.lastBuildFailed());
    EXPECT_EQ(readFile(dir.file("b.wav")), "new b");
    EXPECT_EQ(readFile(dir.file("c.wav")), "new c");
    EXPECT_EQ(readFile(dir.file("a.wav")), a);
    EXPECT_EQ(fs::exists(dir.path() / "registry.reg") ? readFile(dir.file("registry.reg"))
                                                      : std::string("(none)"),
              registry);
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "x.wav"));
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        EXPECT_NE(name.rfind(".alphabet-build.", 0), 0u) << name;
        EXPECT_EQ(name.find(".tmp."), std::string::npos) << name;
    }
}

// The folder cannot be written: one box names it and the reason, and no "Done." follows.
TEST_F(AlphabetTest, aFolderThatCannotBeWrittenIsOneBoxNamingIt) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder; the command line test covers a normal user";
    frmConstructAlphabet form(host);
    fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::remove);
    form.cmdCreateAlphabet_Click();
    fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::add);
    // One box naming the folder and the reason, and no "Done.".
    const std::vector<std::string> texts = host.messageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("(error):", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("Permission denied: " + dir.path().string()), std::string::npos)
        << texts[0];
    EXPECT_TRUE(form.lastBuildFailed());
}

} // namespace
