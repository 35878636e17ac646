/*
 * Runs Translation::LoadDictionary against real files and a registry store in a temporary folder
 * and checks the paths, tables, messages and stored value it leaves behind. The fixture points the
 * program folder and the registry variable at that folder before a Translation is made. A first
 * load picks the dictionary from the stored path or else from the program folder, writes the path
 * it used back and reads CharReplacement.txt from beside it; later loads on the same object keep
 * that path. Failures show up as messages that ScriptedHost collects.
 */
#include "ProgramFolder.h"
#include "RegistryAPI.h"
#include "ScriptedHost.h"
#include "TestSupport.h"
#include "Translation.h"
#include "WorkingFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, std::string>>;
using testsupport::ScriptedHost;
using translation::Translation;

constexpr auto kRoot = RegistryAPI::HKEY_LOCAL_MACHINE;

// Lines of a table file as the editor writes them: CR LF after every line.
std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

// Pairs keys with values by index. The expectations record a failure without ending the test, so
// an absent table has to return early here before it is dereferenced, and the loop stops at the
// shorter list when the sizes differ.
Entries entriesOf(const translation::Table& keys, const translation::Table& values) {
    EXPECT_TRUE(keys.has_value());
    EXPECT_TRUE(values.has_value());
    Entries entries;
    if (!keys || !values)
        return entries;
    EXPECT_EQ(keys->size(), values->size());
    for (size_t i = 0; i < keys->size() && i < values->size(); ++i)
        entries.emplace_back((*keys)[i], (*values)[i]);
    return entries;
}

Entries dictionaryOf(const Translation& t) {
    return entriesOf(t.DictionaryKeys(), t.DictionaryValues());
}

Entries charReplacementOf(const Translation& t) {
    return entriesOf(t.CharReplacementKeys(), t.CharReplacementValues());
}

std::string errorBox(const std::string& numberAndDescription) {
    return "(error):" + numberAndDescription + " in procedure LoadDictionary of Form frmMain";
}

// A program folder and a registry store of its own in a temporary folder.
class LoadDictionaryTest : public testing::Test {
  protected:
    // The marker file makes the program folder its own working folder, so the tables are read
    // where the tests write them. It has to be there before the first load.
    void SetUp() override {
        fs::create_directory(dir.path() / "bin");
        testsupport::writeFile(bin() + "/velloran.portable", ""); // its own working folder
        platform::setProgramFolder(bin());
    }
    void TearDown() override { platform::setProgramFolder(""); }

    std::string bin() const { return dir.file("bin"); }
    std::string dictionaryFile() const { return bin() + "/dictionary.txt"; }
    std::string charFile() const { return bin() + "/CharReplacement.txt"; }

    static void storePath(const std::string& path) {
        RegistryAPI::CreateRegistryKey(kRoot, translation::kRegistryKey);
        RegistryAPI::WriteRegistryValue(kRoot, translation::kRegistryKey,
                                        translation::kRegistryValueName, RegistryAPI::REG_SZ, path);
    }
    // The default "(none)" makes a missing value show up in a comparison; std::get would throw if
    // a value of another type came back.
    static std::string storedPath() {
        auto value = RegistryAPI::ReadRegistryValue(kRoot, translation::kRegistryKey,
                                                    translation::kRegistryValueName,
                                                    RegistryAPI::REG_SZ, std::string("(none)"));
        return std::get<std::string>(value);
    }

    testsupport::TempDir dir;
    // Declared after dir, whose path its initialiser needs, and thus destroyed before it: the
    // variable is restored while the folder still exists.
    testsupport::ScopedEnv registryFile{"VELLORAN_REGISTRY", dir.file("registry.reg")};
    ScriptedHost host;
};

TEST_F(LoadDictionaryTest, shouldLoadBothTablesFromTheProgramFolderAndRecordThePath) {
    // The two files treat blanks differently: in the dictionary "vm, Voice Mail" loses the space
    // after the comma, while "&, and" in the character table keeps it and becomes " AND". The
    // quotes around " STAR " are dropped and its blanks stay.
    testsupport::writeFile(dictionaryFile(),
                           crlf({"KEY,VALUE", "vm, Voice Mail", "Ext,extension"}));
    testsupport::writeFile(charFile(), crlf({"KEY,VALUE", "&, and", "*,\" STAR \""}));
    Translation t(host);
    t.LoadDictionary();

    EXPECT_EQ(t.DictionaryPath(), dictionaryFile());
    EXPECT_EQ(storedPath(), dictionaryFile());
    // The header line is never an entry, even when it looks like one.
    EXPECT_EQ(dictionaryOf(t), (Entries{{"VM", "VOICE MAIL"}, {"EXT", "EXTENSION"}}));
    EXPECT_EQ(charReplacementOf(t), (Entries{{"&", " AND"}, {"*", " STAR "}}));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(LoadDictionaryTest, shouldFindBothTablesWhateverTheCaseOfTheirNames) {
    const std::string dictionary = bin() + "/Dictionary.TXT";
    testsupport::writeFile(dictionary, crlf({"KEY,VALUE", "vm, Voice Mail"}));
    testsupport::writeFile(bin() + "/charreplacement.txt", crlf({"KEY,VALUE", "&, and"}));
    Translation t(host);
    t.LoadDictionary();
    EXPECT_TRUE(host.messages.empty());
    // The path reports the name as it is on disk, not the spelling the program looked for.
    EXPECT_EQ(t.DictionaryPath(), dictionary);
    EXPECT_EQ(dictionaryOf(t), (Entries{{"VM", "VOICE MAIL"}}));
    EXPECT_EQ(charReplacementOf(t), (Entries{{"&", " AND"}}));

    // A stored path is matched the same way.
    storePath(bin() + "/DICTIONARY.txt");
    // A second object is needed, since one that has already loaded keeps its path and does not ask
    // the registry again.
    Translation stored(host);
    stored.LoadDictionary();
    EXPECT_EQ(stored.DictionaryPath(), dictionary);
}

// An installed program: the tables a user changes are the working folder's copies, also when
// the stored path names the installed table.
TEST_F(LoadDictionaryTest, shouldReadTheWorkingFoldersCopiesOfAnInstalledProgramsTables) {
    // Without the marker the program counts as installed and takes its working folder from
    // VELLORAN_HOME. The remembered folder has to be dropped after both changes, or an earlier
    // answer could be used.
    fs::remove(bin() + "/velloran.portable");
    testsupport::ScopedEnv home("VELLORAN_HOME", dir.file("work"));
    platform::forgetWorkingFolder();
    testsupport::writeFile(dictionaryFile(), crlf({"KEY,VALUE", "vm, Voice Mail"}));
    testsupport::writeFile(charFile(), crlf({"KEY,VALUE", "&, and"}));
    ASSERT_EQ(platform::workingFolder(), dir.file("work"));
    const std::string copy = dir.file("work") + "/dictionary.txt";
    // The value differs from the installed table's "Voice Mail", so the result tells which of the
    // two files was read.
    testsupport::writeFile(copy, crlf({"KEY,VALUE", "vm, my voice mail"}));
    for (const std::string& stored : {std::string(), dictionaryFile()}) {
        SCOPED_TRACE("stored path: " + stored);
        if (!stored.empty())
            storePath(stored);
        Translation t(host);
        t.LoadDictionary();
        EXPECT_EQ(t.DictionaryPath(), copy);
        EXPECT_EQ(dictionaryOf(t), (Entries{{"VM", "MY VOICE MAIL"}}));
        EXPECT_EQ(charReplacementOf(t), (Entries{{"&", " AND"}}));
    }
    // Drops the folder remembered for this test, which is about to be deleted, so that later tests
    // work out their own.
    platform::forgetWorkingFolder();
}

// One line after the header, and the entry it gives in each file.
struct LineCase {
    bool dictionary;      // try the line in dictionary.txt
    bool charReplacement; // try the line in CharReplacement.txt
    std::string line;
    Entries entries;
};

TEST_F(LoadDictionaryTest, shouldTurnEachLineIntoAnEntryAsItsFileSays) {
    const LineCase cases[] = {
        {true, false, "\"Fire, Police\",EMERGENCY", {{"FIRE, POLICE", "EMERGENCY"}}},
        {true, true, "A,B,C", {}},
        {true, true, "A,B,", {}},
        {true, true, "A", {}},
        {true, true, "", {}},
        {true, false, " Doctor ,  DR ", {{"DOCTOR", "DR"}}},
        {false, true, " x,y", {{" X", "Y"}}},
        {true, false, ",X", {{" ", "X"}}},
        {false, true, "x,", {{"X", " "}}},
        // The same lines read differently in the two files.
        {true, false, "Mister, MR", {{"MISTER", "MR"}}},
        {false, true, "&, AND", {{"&", " AND"}}},
        {true, false, " x,y", {{"X", "Y"}}},
        // The character table names a character by its code point where it cannot stand
        // itself: quotes are taken out of fields, blanks cannot be seen. Anything else that
        // looks like a name stays as it is.
        {false, true, "<U+201C>,<u+0022>", {{"\u201C", "\""}}},
        {false, true, "<U+0009>,<space>", {{"\t", "<SPACE>"}}},
        {false, true, "a<U+00e9>b,<U+1F600>", {{"A\u00C9B", "\U0001F600"}}},
        {false, true, "<U+20>,<U+D800>", {{"<U+20>", "<U+D800>"}}},
        {false, true, "<U+0000>,<U+110000>", {{"<U+0000>", "<U+110000>"}}},
        {false, true, "<U+0041,<U+0041>>", {{"<U+0041", "A>"}}},
        {true, false, "<U+0041>,x", {{"<U+0041>", "X"}}},
    };
    for (const auto& c : cases) {
        // Writes the line into one file and a lone header into the other, so a mix-up of the two
        // tables would show as entries in the wrong one.
        for (bool inDictionary : {true, false}) {
            if (inDictionary ? !c.dictionary : !c.charReplacement)
                continue;
            SCOPED_TRACE((inDictionary ? "dictionary.txt: [" : "CharReplacement.txt: [") + c.line +
                         "]");
            testsupport::writeFile(dictionaryFile(),
                                   crlf(inDictionary ? std::vector<std::string>{"H", c.line}
                                                     : std::vector<std::string>{"H"}));
            testsupport::writeFile(charFile(),
                                   crlf(inDictionary ? std::vector<std::string>{"H"}
                                                     : std::vector<std::string>{"H", c.line}));
            Translation t(host);
            t.LoadDictionary();
            EXPECT_EQ(inDictionary ? dictionaryOf(t) : charReplacementOf(t), c.entries);
            EXPECT_EQ(inDictionary ? charReplacementOf(t) : dictionaryOf(t), Entries{});
        }
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(LoadDictionaryTest, shouldFallBackToTheProgramFolderWhenTheStoredPathIsOfNoUse) {
    testsupport::writeFile(dictionaryFile(), crlf({"H", "A,B"}));
    for (const std::string& stored :
         std::vector<std::string>{"", "/no/such/folder/dictionary.txt", bin()}) {
        SCOPED_TRACE("stored [" + stored + "]");
        storePath(stored);
        Translation t(host);
        t.LoadDictionary();
        EXPECT_EQ(t.DictionaryPath(), dictionaryFile());
        EXPECT_EQ(storedPath(), dictionaryFile()); // the path used is written back
        EXPECT_EQ(dictionaryOf(t), (Entries{{"A", "B"}}));
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(LoadDictionaryTest, shouldUseTheStoredPathAndTheCharReplacementFileBesideIt) {
    fs::create_directory(dir.path() / "custom");
    const std::string custom = dir.file("custom") + "/my words.txt";
    // Each of the four files has its own value, from 1 to 4, so the results name their source: 1
    // and 2 come from the custom folder, and the program folder's 3 and 4 stay unused.
    testsupport::writeFile(custom, crlf({"H", "custom,1"}));
    testsupport::writeFile(dir.file("custom") + "/CharReplacement.txt", crlf({"H", "c,2"}));
    testsupport::writeFile(dictionaryFile(), crlf({"H", "program,3"}));
    testsupport::writeFile(charFile(), crlf({"H", "p,4"}));
    storePath(custom);

    Translation t(host);
    t.LoadDictionary();
    EXPECT_EQ(t.DictionaryPath(), custom);
    EXPECT_EQ(dictionaryOf(t), (Entries{{"CUSTOM", "1"}}));
    EXPECT_EQ(charReplacementOf(t), (Entries{{"C", "2"}}));
}

TEST_F(LoadDictionaryTest, shouldReportAMissingDictionaryAndLeaveTheTablesAbsent) {
    Translation t(host);
    t.LoadDictionary();

    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "no dictionary found");
    EXPECT_EQ(host.messages[0].buttons, forms::MsgButtons::Ok);
    EXPECT_EQ(host.messages[0].title, "Velloran");
    EXPECT_EQ(t.DictionaryPath(), dictionaryFile());
    // Absent tables, unlike empty ones, mean that nothing has been loaded yet; the filters still
    // work and give upper case.
    EXPECT_FALSE(t.DictionaryKeys() || t.DictionaryValues() || t.CharReplacementKeys() ||
                 t.CharReplacementValues());
    // Nothing is recorded for a dictionary that was not found, not even the key.
    EXPECT_FALSE(RegistryAPI::RegistryKeyExists(kRoot, translation::kRegistryKey));
    EXPECT_EQ(t.FilterDictionary(" vm #1"), " VM #1");
    EXPECT_EQ(t.FilterCharReplacement(" vm #1"), " VM #1");
}

TEST_F(LoadDictionaryTest, shouldKeepTheTablesWhenTheDictionaryIsGoneOnReload) {
    testsupport::writeFile(dictionaryFile(), crlf({"H", "a,b"}));
    testsupport::writeFile(charFile(), crlf({"H", "c,d"}));
    Translation t(host);
    t.LoadDictionary();
    ASSERT_TRUE(host.messages.empty());

    // The object already holds its path, so the second load fails at the missing file and must
    // leave the entries of the first in place.
    fs::remove(dictionaryFile());
    t.LoadDictionary();
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"no dictionary found"});
    EXPECT_EQ(dictionaryOf(t), (Entries{{"A", "B"}}));
    EXPECT_EQ(charReplacementOf(t), (Entries{{"C", "D"}}));
}

TEST_F(LoadDictionaryTest, shouldReloadAnEditedDictionaryFromTheSamePath) {
    testsupport::writeFile(dictionaryFile(), crlf({"H", "a,b", "c,d"}));
    testsupport::writeFile(charFile(), crlf({"H", "e,f"}));
    Translation t(host);
    t.LoadDictionary();

    // A reload neither consults the registry again nor keeps old entries.
    testsupport::writeFile(dir.file("elsewhere.txt"), crlf({"H", "x,y"}));
    // Tempts the reload with another path. The object goes on with the one it has and writes that
    // one back over this value.
    storePath(dir.file("elsewhere.txt"));
    testsupport::writeFile(dictionaryFile(), crlf({"H", "g,h"}));
    testsupport::writeFile(charFile(), crlf({"H", "i,j", "k,l"}));
    t.LoadDictionary();

    EXPECT_EQ(t.DictionaryPath(), dictionaryFile());
    EXPECT_EQ(storedPath(), dictionaryFile());
    EXPECT_EQ(dictionaryOf(t), (Entries{{"G", "H"}}));
    EXPECT_EQ(charReplacementOf(t), (Entries{{"I", "J"}, {"K", "L"}}));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(LoadDictionaryTest, shouldEmptyTheCharacterTableWithoutAMessageWhenItsFileIsMissing) {
    testsupport::writeFile(dictionaryFile(), crlf({"H", "a,b"}));
    testsupport::writeFile(charFile(), crlf({"H", "c,d"}));
    Translation t(host);
    t.LoadDictionary();
    ASSERT_EQ(charReplacementOf(t), (Entries{{"C", "D"}}));

    // Unlike a missing dictionary, which keeps the old tables, a missing character file clears its
    // table and raises no message.
    fs::remove(charFile());
    t.LoadDictionary();
    EXPECT_EQ(dictionaryOf(t), (Entries{{"A", "B"}}));
    EXPECT_EQ(charReplacementOf(t), Entries{});
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(LoadDictionaryTest, shouldGiveEmptyTablesForHeaderOnlyFilesThatOnlyChangeTheCase) {
    testsupport::writeFile(dictionaryFile(), crlf({"KEY,VALUE"}));
    testsupport::writeFile(charFile(), "KEY,VALUE"); // no line end after the header
    Translation t(host);
    t.LoadDictionary();

    EXPECT_EQ(dictionaryOf(t), Entries{});
    EXPECT_EQ(charReplacementOf(t), Entries{});
    EXPECT_EQ(t.FilterDictionary(" key value"), " KEY VALUE");
    EXPECT_EQ(t.FilterCharReplacement(" key value"), " KEY VALUE");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(LoadDictionaryTest, shouldReportAFileWithoutAnyLineAndGoOnLoading) {
    // A file of zero bytes fails on reading the header line, which a header without a line end
    // does not; the message is the same for both files.
    const std::string pastEnd = errorBox("62 (Input past end of file)");
    {
        SCOPED_TRACE("empty dictionary.txt");
        testsupport::writeFile(dictionaryFile(), "");
        testsupport::writeFile(charFile(), crlf({"H", "c,d"}));
        ScriptedHost h;
        Translation t(h);
        t.LoadDictionary();
        EXPECT_EQ(h.messageTexts(), std::vector<std::string>{pastEnd});
        EXPECT_EQ(dictionaryOf(t), Entries{});
        EXPECT_EQ(charReplacementOf(t), (Entries{{"C", "D"}}));
        EXPECT_EQ(storedPath(), dictionaryFile());
    }
    {
        SCOPED_TRACE("empty CharReplacement.txt");
        testsupport::writeFile(dictionaryFile(), crlf({"H", "a,b"}));
        testsupport::writeFile(charFile(), "");
        ScriptedHost h;
        Translation t(h);
        t.LoadDictionary();
        EXPECT_EQ(h.messageTexts(), std::vector<std::string>{pastEnd});
        EXPECT_EQ(dictionaryOf(t), (Entries{{"A", "B"}}));
        EXPECT_EQ(charReplacementOf(t), Entries{});
    }
}

TEST_F(LoadDictionaryTest, shouldReportARegistryKeyThatCannotBeCreatedAndStillLoad) {
    // A store whose folder cannot exist: its parent is a file.
    testsupport::writeFile(dir.file("not-a-folder"), "");
    // Covers the fixture's variable until the end of the test; being destroyed first, it puts the
    // fixture's value back before that one restores the original.
    testsupport::ScopedEnv unusable("VELLORAN_REGISTRY",
                                    dir.file("not-a-folder") + "/registry.reg");
    testsupport::writeFile(dictionaryFile(), crlf({"H", "a,b"}));
    testsupport::writeFile(charFile(), crlf({"H", "c,d"}));
    Translation t(host);
    t.LoadDictionary();

    EXPECT_EQ(host.messageTexts(),
              std::vector<std::string>{errorBox("1001 (Unable to create the registry key)")});
    EXPECT_EQ(dictionaryOf(t), (Entries{{"A", "B"}}));
    EXPECT_EQ(charReplacementOf(t), (Entries{{"C", "D"}}));
}

TEST_F(LoadDictionaryTest, shouldReportAFileThatCannotBeOpenedAndGoOnWithoutIt) {
    testsupport::writeFile(dictionaryFile(), crlf({"H", "a,b"}));
    testsupport::writeFile(charFile(), crlf({"H", "c,d"}));
    fs::permissions(dictionaryFile(), fs::perms::none);

    // What a user without the right to read the file sees; an empty text when all is as it
    // should be.
    auto load = [this] {
        ScriptedHost quiet;
        Translation t(quiet);
        t.LoadDictionary();
        std::string wrong;
        if (quiet.messageTexts() !=
            std::vector<std::string>{
                errorBox("70 (Permission denied: " + dictionaryFile() + " (Permission denied))")})
            wrong += "boxes: " + (quiet.messages.empty() ? "none" : quiet.messages[0].text) + "\n";
        if (!t.DictionaryKeys() || !t.DictionaryKeys()->empty())
            wrong += "dictionary entries were loaded\n";
        if (!t.CharReplacementKeys() || *t.CharReplacementKeys() != std::vector<std::string>{"C"})
            wrong += "character entries are missing\n";
        return wrong;
    };

    // An ordinary user is already refused the file, so the check can run in this process.
    if (::access(dictionaryFile().c_str(), R_OK) != 0) {
        EXPECT_EQ(load(), "");
        return;
    }
    // Root reads every file: check as an unprivileged user in a child process, who may read
    // the character table whatever the umask made of it.
    fs::permissions(dir.path(), fs::perms::all);
    // The other user must be able to enter the folders and to write the registry store, which lies
    // in the temporary folder.
    fs::permissions(bin(), fs::perms::all);
    fs::permissions(charFile(), fs::perms::others_read, fs::perm_options::add);
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first, because a process that has given up root may no longer change it.
        // Exit code 2 is kept for this step so that the parent can skip instead of fail.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        // Leaving with _exit after this runs no destructors, so the child does not delete the
        // temporary folder under the parent or go on with the remaining tests.
        std::string wrong = load();
        if (!wrong.empty())
            std::fputs(wrong.c_str(), stderr);
        ::_exit(wrong.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit code, so this has to hold before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "cannot act as an unprivileged user here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LoadDictionaryTest, shouldApplyLoadedSpecialValuesWhateverTheirCase) {
    // The dictionary trims the blank after the comma, which is what lets <skip> and <Remove> be
    // recognised.
    testsupport::writeFile(dictionaryFile(),
                           crlf({"H", "test, <skip>", "um, <Remove>", "vm, voice mail"}));
    testsupport::writeFile(charFile(), crlf({"H", "_,<space>", "#, <remove>"}));
    Translation t(host);
    t.LoadDictionary();

    EXPECT_EQ(t.FilterDictionary(" a contest"), translation::kSkipMarker);
    // UM is taken out and its comma stays; VM matches because a period may end a word.
    EXPECT_EQ(t.FilterDictionary(" um, call vm."), " , CALL VOICE MAIL.");
    // The second value keeps the space after its comma, so it is an ordinary value.
    EXPECT_EQ(t.FilterCharReplacement(" a_b #1"), " A B  <REMOVE>1");
}

TEST_F(LoadDictionaryTest, shouldLoadMoreThan32767Entries) {
    std::string text = "H\r\n";
    for (int i = 0; i < 40000; ++i)
        text += "k" + std::to_string(i) + ",v" + std::to_string(i) + "\r\n";
    testsupport::writeFile(dictionaryFile(), text);
    Translation t(host);
    t.LoadDictionary();

    ASSERT_TRUE(t.DictionaryKeys().has_value());
    ASSERT_EQ(t.DictionaryKeys()->size(), 40000u);
    EXPECT_EQ(t.DictionaryKeys()->back(), "K39999");
    EXPECT_EQ(t.DictionaryValues()->back(), "V39999");
    EXPECT_TRUE(host.messages.empty());
}

// The tables the build puts into the program folder spell out what a TTY cannot send, or
// sends differently from decoder to decoder.
TEST_F(LoadDictionaryTest, shippedTablesShouldSpellOutWhatTtyCannotSend) {
    // Tests the tables as the build delivers them, so a changed entry there can fail this test
    // without any change in the code.
    for (const char* name : {"dictionary.txt", "CharReplacement.txt"})
        fs::copy_file(testsupport::binDir() + "/" + name, bin() + "/" + name);
    Translation t(host);
    t.LoadDictionary();
    ASSERT_TRUE(host.messages.empty());

    // Dictionary first, then characters, with the one space in front that lets the first word
    // match.
    auto translate = [&](const std::string& text) {
        return t.FilterCharReplacement(t.FilterDictionary(" " + text));
    };
    EXPECT_EQ(translate("Pls leave a msg at ext. 5"), " PLEASE LEAVE A MESSAGE AT EXTENSION. 5");
    // The entries bring blanks on both sides, which add to those in the text: " PRESS " followed
    // by " STAR " gives two spaces.
    EXPECT_EQ(translate("Press * or #"), " PRESS  STAR  OR  NUMBER ");
    EXPECT_EQ(translate("a@b+c=d 5% & more"), " A AT B PLUS C EQUALS D 5 PERCENT   AND  MORE");
    EXPECT_EQ(translate("Hi 5<silence>"), " HI 5<SILENCE>");
    // What people paste from word processors and mail becomes what a TTY can send.
    EXPECT_EQ(translate("We\u2019re closed \u2013 call back\u2026"),
              " WE'RE CLOSED - CALL BACK...");
    EXPECT_EQ(translate("\u201CHi\u201D \u201Elo\u201D \u2018x\u2019 a\u02BCb"),
              " \"HI\" \"LO\" 'X' A'B");
    EXPECT_EQ(translate("a\u2014b\u2212c 3\u00D74"), " A-B-C 3X4");
    // Tab and the various wide or fixed blanks become one space each, while the last character, of
    // no width, vanishes and joins F and G.
    EXPECT_EQ(translate("a\tb\u00A0c\u2009d\u202Fe\u3000f\u200Bg"), " A B C D E FG");
    EXPECT_EQ(translate("Caf\u00E9 \u00C9t\u00E9 Stra\u00DFe \u00E6ther \u0153uvre"),
              " CAFE ETE STRASSE AETHER OEUVRE");
    EXPECT_EQ(translate("\u00E0\u00E7\u00F1\u00F6\u00F8\u00FC\u00FD\u00FF\u0142\u0159\u0161\u017E"),
              " ACNOOUYYLRSZ");
    EXPECT_EQ(translate("\uFB01ne \u0130stanbul"), " FINE ISTANBUL");
}

} // namespace
