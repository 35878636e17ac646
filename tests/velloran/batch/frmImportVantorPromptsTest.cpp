/*
 * Drives the Vantor prompt window from end to end on real files in a temporary folder and checks
 * what a run leaves behind. A test writes the languages and root folder to the registry, lays out
 * prompt.ini files and recordings, opens the window from the main form's menu and clicks its
 * create button. configure() comes before open(), because the window takes its list and path from
 * those values as it opens. Results are then read from four places: the files on disk, the
 * construction log, the counters in lastRun() and the messages the host collected. Later tests add
 * a dry run, a backup, a child process or a stop request to the same sequence.
 */
#include "frmImportVantorPrompts.h"
#include "BatchFixture.h"
#include "Interrupt.h"
#include "PromptBackup.h"
#include "RegistryAPI.h"
#include "TreeSnapshot.h"

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace batchtest;
using batch::frmImportVantorPrompts;

namespace {

// Compared as an exact string, so the two blanks after the full stop count.
const char kDone[] = "Done.  View log file now?";

// Gives each test its own window plus helpers that take paths relative to the product's root.
// Nothing is configured or installed beforehand: a test calls configure(), install() and open()
// itself and leaves out a step to get the matching failure case.
class VantorTest : public BatchFixture {
  protected:
    void SetUp() override {
        BatchFixture::SetUp();
        // The closing slash matters: at() and the expected paths simply append to this string.
        root = work.path().string() + "/vantor/";
        form = std::make_unique<frmImportVantorPrompts>(host, *main, splash);
        main->registerForm(*form);
    }
    void TearDown() override {
        // The window was built on the fixture's host, main form and splash, so it goes before the
        // base class takes those down.
        form.reset();
        BatchFixture::TearDown();
    }

    static void setValue(const char* key, const char* name, const std::string& value) {
        using namespace RegistryAPI;
        CreateRegistryKey(HKEY_LOCAL_MACHINE, key);
        WriteRegistryValue(HKEY_LOCAL_MACHINE, key, name, REG_SZ, value);
    }
    // Takes the language codes as one comma-separated string. With withRoot false no root value is
    // written, and the prompt path then comes out relative, as localize/prompts/ENU.
    void configure(const std::string& languages, bool withRoot = true) {
        setValue(batch::vantor::kLanguagesKey, batch::vantor::kLanguagesValue, languages);
        if (withRoot)
            setValue(batch::vantor::kRootKey, batch::vantor::kRootValue, root);
    }
    void open() {
        main->mnuVantorPrompts_Click();
        // Drops whatever opening reported, so that a test sees just the messages of its own
        // clicks. A test about the opening messages has to click the menu item directly instead.
        host.messages.clear();
    }

    // A file below the product's root.
    std::string at(const std::string& relative) { return root + relative; }
    void put(const std::string& relative, const std::string& content) {
        fs::create_directories(fs::path(at(relative)).parent_path());
        writeFile(at(relative), content);
    }
    // The names of the files in a folder below the root.
    std::vector<std::string> filesIn(const std::string& relative) {
        // Subfolders are listed too, which is why "menus" turns up among the expected names.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(at(relative)))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted to be comparable. The order is
        // by character code, capitals first: Prompt.ini, greetenu001.WAV, menus.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Lines of the log that start with the given text.
    std::vector<std::string> logLines(const std::string& start) {
        // The match is on the very start of a line, indent included: "    (error)" finds the lines
        // under a prompt.ini, while "(error) Stopped" finds an unindented one.
        std::vector<std::string> lines;
        const std::string text = log("VantorPromptConstruction.log");
        for (size_t pos = 0; pos < text.size();) {
            size_t end = text.find("\r\n", pos);
            // A last line without an ending still works: find gives npos, substr clamps the huge
            // length to the end of the text, and pos is then set to the size to end the loop. For
            // "ab\r\ncd" the positions are 0, 4 and 6.
            std::string line = text.substr(pos, end - pos);
            if (line.rfind(start, 0) == 0)
                lines.push_back(line);
            pos = end == std::string::npos ? text.size() : end + 2;
        }
        return lines;
    }

    // An installation: prompts at three depths with prompt.ini in several letter cases,
    // recordings named in other cases, and a default-configuration tree.
    void install() {
        // Five prompts result: GreetENU001, MENU, Main and BYE in the language tree, DEFAULT in
        // the other. Just GreetENU001 and MENU have an old recording. The counts in the tests
        // below rest on these numbers, so a prompt added here changes them.
        const std::string enu = "localize/prompts/ENU/";
        put(enu + "Prompt.ini", "; greetings\r\n[GreetENU001]\r\nText=Welcome\r\n");
        put(enu + "greetenu001.WAV", "old greeting");
        put(enu + "menus/prompt.INI", "[MENU]\r\nText=Press 1\r\n[Main]\r\nText=Main menu\r\n");
        put(enu + "menus/Menu.wav", "old menu");
        put(enu + "menus/deep/PROMPT.ini", "[BYE]\r\nText=Goodbye\r\n");
        put("localize/DefaultConfiguration/ENU/prompt.ini", "[DEFAULT]\r\nText=Default\r\n");
    }

    std::string root;
    std::unique_ptr<frmImportVantorPrompts> form;
};

TEST_F(VantorTest, listHoldsTheConfiguredLanguagesInOrder) {
    configure("ENU,ENX");
    open();
    EXPECT_TRUE(form->Loaded);
    EXPECT_EQ(form->Caption, "Construct Vantor Prompts");
    EXPECT_EQ(form->Frame1.Caption, "Select installed language to convert to TTY WAV files");
    EXPECT_EQ(form->chkForceENX.Caption, "Force prompt prefix to always be ENX");
    EXPECT_FALSE(form->chkForceENX.Value);
    EXPECT_EQ(form->cmbLanguages.Items,
              (std::vector<std::string>{"English (United States)", "English (TTY/TDD)"}));
    EXPECT_EQ(form->cmbLanguages.ItemData, (std::vector<long>{1033, 33801}));
    EXPECT_EQ(form->cmbLanguages.ListIndex, 0);
    EXPECT_EQ(form->txtPromptPath.Text, root + "localize/prompts/ENU");
    // The click handler is called by hand after the index is set; the path is expected to follow
    // from it.
    form->cmbLanguages.ListIndex = 1;
    form->cmbLanguages_Click();
    EXPECT_EQ(form->txtPromptPath.Text, root + "localize/prompts/ENX");
    ASSERT_EQ(host.formsShown.size(), 1u);
    EXPECT_FALSE(host.formsShown[0].modal);
}

// The list is split at the comma and not trimmed. " ENX" is therefore a different code from "ENX",
// and its item gets 1033, the number ENU has in the test above, instead of 33801.
TEST_F(VantorTest, aBlankAfterTheCommaStaysPartOfTheCode) {
    configure("ENX, ENX");
    open();
    EXPECT_EQ(form->configuredCodes(), (std::vector<std::string>{"ENX", " ENX"}));
    EXPECT_EQ(form->cmbLanguages.ItemData, (std::vector<long>{33801, 1033}));
}

TEST_F(VantorTest, withoutConfiguredLanguagesTheWindowClosesUnshown) {
    // Clicks the menu item rather than calling open(), which would clear the very message this
    // test looks for.
    main->mnuVantorPrompts_Click();
    EXPECT_EQ(
        host.messageTexts(),
        std::vector<std::string>{"Error! No languages found configured as active TUI languages!"});
    EXPECT_FALSE(form->Loaded);
    EXPECT_TRUE(host.formsShown.empty());
}

TEST_F(VantorTest, missingPromptFolderStopsTheRun) {
    configure("ENU", false); // no Root Path: the folder is relative and absent
    ::chdir(work.path().c_str());
    open();
    EXPECT_EQ(form->txtPromptPath.Text, "localize/prompts/ENU");
    form->cmdCreatePrompts_Click();
    EXPECT_EQ(host.messageTexts(),
              std::vector<std::string>{"Prompts for language directory not found!"});
    // The folder is checked before the log is created, so a refused run leaves no log behind.
    EXPECT_FALSE(fs::exists(program.file("VantorPromptConstruction.log")));
}

TEST_F(VantorTest, translationSwitchedOffAsksFirstAndNoWritesNothing) {
    configure("ENU");
    install();
    open();
    main->mnuApplyTranslationTable.Checked = false;
    // No answer has been queued, and the host then answers No. The single message shows that the
    // run ended at the question, without a closing one.
    form->cmdCreatePrompts_Click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "WARNING!");
    EXPECT_EQ(host.messages[0].buttons, forms::MsgButtons::YesNo);
    EXPECT_EQ(host.messages[0].text,
              "The 'apply dictionary translation to input text' option is not checked under the "
              "file menu.  It is HIGHLY reccomended that you set this option before constructing "
              "the Vantor prompt set.  Continue anyway?");
    EXPECT_EQ(readFile(at("localize/prompts/ENU/greetenu001.WAV")), "old greeting");
    EXPECT_FALSE(fs::exists(program.file("VantorPromptConstruction.log")));

    // With a Yes queued the same click goes through, which shows that the answer alone held the
    // first run back.
    host.yesNoAnswers = {true};
    form->cmdCreatePrompts_Click();
    EXPECT_NE(readFile(at("localize/prompts/ENU/greetenu001.WAV")), "old greeting");
}

TEST_F(VantorTest, everyPromptReplacesItsRecordingInPlaceSubfoldersFirst) {
    configure("ENU");
    install();
    open();
    form->cmdCreatePrompts_Click();

    const std::string enu = at("localize/prompts/ENU");
    // Within a tree the deepest folder comes first, and the default-configuration tree follows the
    // language tree. Other tests rely on this order when they name the first error, the second
    // prompt or the last one built.
    EXPECT_EQ(logLines("Crunching: "),
              (std::vector<std::string>{
                  "Crunching: " + enu + "/menus/deep/PROMPT.ini",
                  "Crunching: " + enu + "/menus/prompt.INI", "Crunching: " + enu + "/Prompt.ini",
                  "Crunching: " + at("localize/DefaultConfiguration/ENU") + "/prompt.ini"}));
    // BYE had no recording, so its file name is the prompt's name plus ".WAV". A prompt that has
    // one, such as MENU with Menu.wav, is written to the existing file.
    EXPECT_EQ(logLines("    File path=")[0], "    File path=" + enu + "/menus/deep/BYE.WAV");
    // One file per prompt, under the recording's own name whatever its case.
    EXPECT_EQ(filesIn("localize/prompts/ENU"),
              (std::vector<std::string>{"Prompt.ini", "greetenu001.WAV", "menus"}));
    EXPECT_EQ(filesIn("localize/prompts/ENU/menus"),
              (std::vector<std::string>{"Main.WAV", "Menu.wav", "deep", "prompt.INI"}));
    // The count runs on over both trees.
    EXPECT_EQ(form->lastRun().promptCounter, 5);
    EXPECT_EQ(host.progressLines.back(), "Prompts processed: 5 of 5");
    EXPECT_EQ(splash.lblPromptCount.Caption, " 5");
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{kDone});
    EXPECT_FALSE(main->bBatchMode());
    // The busy state must go on at the start and be off again at the end; the changes in between
    // are left open.
    EXPECT_EQ(host.busyChanges.front(), true);
    EXPECT_EQ(host.busy, false);

    // Decoding gives the text in capitals with a blank in front, so "Welcome" is expected as "
    // WELCOME".
    EXPECT_EQ(decodeTty(enu + "/greetenu001.WAV"), " WELCOME");
    EXPECT_EQ(decodeTty(enu + "/menus/Menu.wav"), " PRESS 1");
    EXPECT_EQ(decodeTty(enu + "/menus/deep/BYE.WAV"), " GOODBYE");
    EXPECT_EQ(decodeTty(at("localize/DefaultConfiguration/ENU/DEFAULT.WAV")), " DEFAULT");
}

TEST_F(VantorTest, forceEnxCopiesNumberedRecordingsToTheirEnxName) {
    configure("ENU");
    install();
    open();
    form->chkForceENX.Value = true;
    form->cmdCreatePrompts_Click();
    // The new name takes its letter case from the prompt.ini section: GreetENU001 becomes
    // GreetENX001, although the recording is called greetenu001.WAV. MENU also contains ENU, but
    // no digits follow it, so Menu.wav is kept as the target.
    EXPECT_EQ(
        filesIn("localize/prompts/ENU"),
        (std::vector<std::string>{"GreetENX001.wav", "Prompt.ini", "greetenu001.WAV", "menus"}));
    // The old recording stays; the ENX copy became the TTY prompt. Unnumbered names keep theirs.
    EXPECT_EQ(readFile(at("localize/prompts/ENU/greetenu001.WAV")), "old greeting");
    EXPECT_NE(readFile(at("localize/prompts/ENU/GreetENX001.wav")), "old greeting");
    EXPECT_TRUE(fs::exists(at("localize/prompts/ENU/menus/Menu.wav")));
    EXPECT_EQ(decodeTty(at("localize/prompts/ENU/GreetENX001.wav")), " WELCOME");
}

TEST_F(VantorTest, skippedTextKeepsTheRecordingAndItsEnxCopy) {
    writeFile(program.file("dictionary.txt"), "KEY, VALUE\r\nWELCOME, <skip>\r\n");
    // The dictionary file was written after the fixture had set up the main form, so it has to be
    // loaded again to take effect.
    main->mnuReloadDictionary_Click();
    configure("ENU");
    install();
    open();
    form->chkForceENX.Value = true;
    form->cmdCreatePrompts_Click();
    // The copy under the ENX name is made before the text is looked at. A skipped text therefore
    // still leaves that copy, holding the old recording's bytes.
    EXPECT_EQ(readFile(at("localize/prompts/ENU/GreetENX001.wav")), "old greeting");
    EXPECT_EQ(readFile(at("localize/prompts/ENU/greetenu001.WAV")), "old greeting");
}

TEST_F(VantorTest, promptNamesThatAreNoFileNamesWriteNothing) {
    configure("ENU");
    // Four names are no plain file name: two contain a slash, one is empty and one is two dots.
    // LAST would be usable, but no text line follows it; it is refused and counted as well, which
    // makes five.
    put("localize/prompts/ENU/a/prompt.ini",
        "[../../x]\r\nText=Escape\r\n[]\r\nText=Empty\r\n[..]\r\nText=Dots\r\n[sub/y]\r\n"
        "Text=Slash\r\n[LAST]\r\n");
    open();
    form->cmdCreatePrompts_Click();
    EXPECT_EQ(filesIn("localize/prompts/ENU/a"), std::vector<std::string>{"prompt.ini"});
    // Both places ../../x could lead to are checked: from ENU it is localize/x, from ENU/a it is
    // localize/prompts/x.
    EXPECT_FALSE(fs::exists(at("localize/x.WAV")));
    EXPECT_FALSE(fs::exists(at("localize/prompts/x.WAV")));
    EXPECT_EQ(logLines("    (error) Prompt ").size(), 5u);
    EXPECT_EQ(form->lastRun().invalid, 5);
    EXPECT_EQ(form->lastRun().promptCounter, 5);
}

TEST_F(VantorTest, shortTextLinesAreTakenWhole) {
    configure("ENU");
    // "Hi" has no "Text=" in front and is shorter than those five characters, so it must be kept
    // whole. "Text=Long one" loses the prefix. The log shows both in capitals.
    put("localize/prompts/ENU/prompt.ini", "[SHORT]\r\nHi\r\n[LONG]\r\nText=Long one\r\n");
    open();
    form->cmdCreatePrompts_Click();
    const auto originals = logLines("    Original String=");
    EXPECT_EQ(originals,
              (std::vector<std::string>{"    Original String=HI", "    Original String=LONG ONE"}));
}

TEST_F(VantorTest, aRelativeRootBelongsToTheFolderCurrentWhenTheWindowOpened) {
    configure("ENU", false);
    // configure() was told to write no root, so this relative value is the one in force. Together
    // with the current folder set below it names the same place as root.
    setValue(batch::vantor::kRootKey, batch::vantor::kRootValue, "vantor");
    install();
    ::chdir(work.path().c_str());
    open();
    EXPECT_EQ(form->txtPromptPath.Text, root + "localize/prompts/ENU");
    // Each construction changes the current folder; the tree stays the one first named.
    form->cmdCreatePrompts_Click();
    EXPECT_EQ(form->lastRun().built, 5);
    EXPECT_EQ(form->lastRun().failed, 0);
    EXPECT_NE(readFile(at("localize/prompts/ENU/greetenu001.WAV")), "old greeting");
    EXPECT_TRUE(fs::exists(at("localize/DefaultConfiguration/ENU/DEFAULT.WAV")));
    // The second tree is walked after several constructions, so its absolute path in the log shows
    // that it too was fixed when the window opened.
    EXPECT_EQ(logLines("Crunching: ").back(),
              "Crunching: " + at("localize/DefaultConfiguration/ENU") + "/prompt.ini");
}

// A prompt.ini that is no regular file is refused at once, whatever it is, and the walk goes on.
// The run is made in a child that an alarm ends, so that a run that blocks fails the test.
TEST_F(VantorTest, aPromptIniThatIsNoRegularFileIsRefusedWithoutWaiting) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    // Each kind would hang a plain read in its own way: opening a FIFO for reading waits for a
    // writer, and /dev/zero never reaches an end.
    const std::vector<Case> cases = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"link to /dev/zero",
         [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
    };
    configure("ENU");
    install();
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string ini = at("localize/prompts/ENU/menus/odd/prompt.ini");
        // Clears away the previous case's entry, since neither mkfifo nor create_symlink replaces
        // an existing one. For the link, just the link itself is removed.
        fs::remove_all(at("localize/prompts/ENU/menus/odd"));
        fs::create_directories(at("localize/prompts/ENU/menus/odd"));
        c.make(ini);
        // The child inherits the opened window and the configuration, but its changes in memory
        // never come back. Only its exit status and the files it wrote reach the parent, which is
        // why the checks below read the log and not lastRun().
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::alarm(20);
#ifndef __SANITIZE_ADDRESS__
            // A run reading the endless device must not take the machine's memory with it.
            const rlimit data{512L << 20, 512L << 20};
            ::setrlimit(RLIMIT_DATA, &data);
#endif
            form->cmdCreatePrompts_Click();
            // Checked here because these counters exist in the child alone. Leaving through _exit
            // skips exit handlers and keeps the child from carrying on with the test program.
            const auto& run = form->lastRun();
            ::_exit(run.unreadable == 1 && run.built == 5 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A run ended by the alarm has a signal instead of an exit code, and the message then
        // shows which signal it was.
        ASSERT_TRUE(WIFEXITED(status)) << "the run did not end: signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "not one refusal beside five built prompts";
        // The refusal stands right under the prompt.ini it concerns.
        const std::string text = log("VantorPromptConstruction.log");
        EXPECT_NE(text.find("Crunching: " + ini +
                            "\r\n    (error) prompt.ini skipped: not a "
                            "regular file: " +
                            ini + "\r\n"),
                  std::string::npos)
            << text;
    }
}

TEST_F(VantorTest, aPromptIniOver16MegabytesIsSkippedWithALogLine) {
    configure("ENU");
    install();
    const std::string ini = at("localize/prompts/ENU/menus/prompt.INI");
    // One byte past the limit: 16,777,217. Only the size matters here, not the content.
    fs::resize_file(ini, 16 * 1024 * 1024 + 1); // sparse: nothing is written
    open();
    form->cmdCreatePrompts_Click();
    EXPECT_EQ(
        logLines("    (error) "),
        std::vector<std::string>{"    (error) prompt.ini skipped: larger than 16 MB: " + ini});
    EXPECT_EQ(form->lastRun().unreadable, 1);
    // MENU and Main are lost with their prompt.ini, which leaves BYE, GreetENU001 and DEFAULT.
    EXPECT_EQ(form->lastRun().built, 3); // the other folders' prompts
    EXPECT_EQ(readFile(at("localize/prompts/ENU/menus/Menu.wav")), "old menu");

    // Exactly at the limit it is read.
    fs::resize_file(ini, 0);
    writeFile(ini, "[MENU]\r\nText=Press 1\r\n");
    // Pads the short prompt with zero bytes up to exactly 16,777,216. The padding after the text
    // must not keep MENU from being built.
    fs::resize_file(ini, 16 * 1024 * 1024);
    form->cmdCreatePrompts_Click();
    EXPECT_EQ(form->lastRun().unreadable, 0);
    EXPECT_NE(readFile(at("localize/prompts/ENU/menus/Menu.wav")), "old menu");
}

TEST_F(VantorTest, aMissingDefaultConfigurationTreeIsSilent) {
    configure("ENU");
    install();
    fs::remove_all(at("localize/DefaultConfiguration"));
    open();
    form->cmdCreatePrompts_Click();
    EXPECT_TRUE(logLines("    (error)").empty());
    EXPECT_EQ(form->lastRun().unreadable, 0);
    // Five installed prompts less DEFAULT, whose tree was removed.
    EXPECT_EQ(form->lastRun().built, 4);
}

// A dry run walks the trees as a run does and hands over each prompt; no byte changes
// anywhere, the log included, and the lines a run would log as errors are handed over too.
TEST_F(VantorTest, aDryRunListsEveryPromptAndChangesNothing) {
    configure("ENU");
    install();
    put("localize/prompts/ENU/bad/prompt.ini", "[../x]\r\nText=Outside\r\n");
    open();
    struct Planned {
        std::string recording;
        bool exists;
        std::string text;
        // Comparing member by member lets whole lists of planned prompts be checked with one
        // EXPECT_EQ.
        bool operator==(const Planned&) const = default;
    };
    std::vector<Planned> planned;
    std::vector<std::string> problems;
    batch::VantorDryRun dryRun;
    // The callbacks refer to the vectors of this test, so the window may only be run while those
    // are alive.
    dryRun.onPrompt = [&](const std::string& recording, bool exists, const std::string& text) {
        planned.push_back({recording, exists, text});
    };
    dryRun.onProblem = [&](const std::string& line) { problems.push_back(line); };
    form->setDryRun(dryRun);

    // Taken after open(), so that only changes made by the dry run itself can show up as a
    // difference.
    const TreeSnapshot tree = snapshotTree(work.path()), folder = snapshotTree(program.path());
    form->cmdCreatePrompts_Click();
    EXPECT_EQ(snapshotTree(work.path()), tree);
    EXPECT_EQ(snapshotTree(program.path()), folder);
    EXPECT_FALSE(fs::exists(program.file("VantorPromptConstruction.log")));

    const std::string enu = at("localize/prompts/ENU");
    // The text is handed over as it stands in prompt.ini, before capitals or the dictionary are
    // applied. The flag tells whether a recording would be replaced (true) or a new file made
    // (false).
    EXPECT_EQ(planned, (std::vector<Planned>{
                           {enu + "/menus/deep/BYE.WAV", false, "Goodbye"},
                           {enu + "/menus/Menu.wav", true, "Press 1"},
                           {enu + "/menus/Main.WAV", false, "Main menu"},
                           {enu + "/greetenu001.WAV", true, "Welcome"},
                           {at("localize/DefaultConfiguration/ENU/DEFAULT.WAV"), false, "Default"},
                       }));
    // Same wording as in the log, but without the four blanks of indent.
    EXPECT_EQ(problems, std::vector<std::string>{"(error) Prompt [../x] skipped: its name is not a "
                                                 "file name in " +
                                                 enu + "/bad"});
    // Five planned prompts plus the refused one: refused names count as processed, and they fail a
    // dry run just as they fail a real one.
    EXPECT_EQ(form->lastRun().promptCounter, 6);
    EXPECT_FALSE(form->lastRun().succeeded());
    EXPECT_TRUE(host.messages.empty());

    // Under Force ENX the ENX name is what would be replaced: by the copy of the recording.
    planned.clear();
    form->chkForceENX.Value = true;
    form->cmdCreatePrompts_Click();
    // Index 3 is GreetENU001 in walk order. Its flag is true although no ENX file is on disk,
    // because a real run would have made the copy by then. The snapshot below confirms that the
    // copy was not made.
    EXPECT_EQ(planned.at(3), (Planned{enu + "/GreetENX001.wav", true, "Welcome"}));
    EXPECT_EQ(snapshotTree(work.path()), tree);
}

// Each recording that a run replaces is saved first; when that fails the prompt is left as
// it was, logged under its prompt.ini and counted as failed, and the run goes on.
TEST_F(VantorTest, aBackupThatFailsLeavesThePromptsRecording) {
    configure("ENU");
    install();
    open();
    const std::string backupDir = work.path().string() + "/backup";
    batch::PromptBackup backup(backupDir, root,
                               {form->txtPromptPath.Text, form->defaultConfigurationPath()});
    // A plain file now stands where the backup needs a folder called localize, so saving any
    // original below it fails.
    writeFile(backupDir + "/localize", "in the way");
    // The window gets a pointer, so the backup object has to outlive both runs below.
    form->setBackup(&backup);
    form->cmdCreatePrompts_Click();

    EXPECT_EQ(readFile(at("localize/prompts/ENU/greetenu001.WAV")), "old greeting");
    EXPECT_EQ(readFile(at("localize/prompts/ENU/menus/Menu.wav")), "old menu");
    const auto errors = logLines("    (error) ");
    ASSERT_EQ(errors.size(), 2u);
    // menus is walked before its parent folder, so MENU's error comes first and the greeting's
    // second.
    EXPECT_EQ(errors[0].rfind("    (error) Prompt [MENU] not built: its backup failed: ", 0), 0u)
        << errors[0];
    EXPECT_NE(errors[0].find(backupDir + "/localize/prompts/ENU/menus/Menu.wav"), std::string::npos)
        << errors[0];
    // New recordings need no saved original: they are listed as created, and built.
    EXPECT_EQ(form->lastRun().built, 3);
    EXPECT_EQ(form->lastRun().failed, 2);
    EXPECT_FALSE(form->lastRun().succeeded());
    EXPECT_EQ(form->lastRun().summary(), "5 prompts: 3 built, 0 skipped, 2 failed");

    // With the way clear the same backup saves the originals and the prompts are built.
    fs::remove(backupDir + "/localize");
    form->cmdCreatePrompts_Click();
    EXPECT_TRUE(form->lastRun().succeeded());
    EXPECT_EQ(readFile(backupDir + "/localize/prompts/ENU/greetenu001.WAV"), "old greeting");
    EXPECT_NE(readFile(at("localize/prompts/ENU/greetenu001.WAV")), "old greeting");
}

// What fails the run (a refused name, a failed construction) and what does not (a text the
// dictionary skips, an empty text), with the count that ends the run.
TEST_F(VantorTest, refusedNamesAndFailedConstructionsFailTheRunSkipsDoNot) {
    writeFile(program.file("dictionary.txt"), "KEY, VALUE\r\nWELCOME, <skip>\r\n");
    main->mnuReloadDictionary_Click();
    configure("ENU");
    struct Case {
        // The summary's "skipped" covers refused names as well as skipped and empty texts: the
        // refused case expects 2 + 1 = 3. Just the refusal makes succeeded false, so the summary
        // alone does not tell the two apart.
        const char* what;
        std::string ini;
        std::string summary;
        bool succeeded;
        const char* errorLine; // the log's line for it, after the indent
    };
    const std::string good =
        "[Good]\r\nText=Good\r\n[Skip]\r\nText=Welcome\r\n[Empty]\r\nText=\r\n";
    const std::vector<Case> cases = {
        {"skips only", good, "3 prompts: 1 built, 2 skipped, 0 failed", true, nullptr},
        {"a refused name", good + "[a/b]\r\nText=Bad\r\n",
         "4 prompts: 1 built, 3 skipped, 0 failed", false, "(error) Prompt [a/b] skipped"},
        {"a failed construction", good + "[Dir]\r\nText=Folder\r\n",
         "4 prompts: 1 built, 2 skipped, 1 failed", false, "(error):"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from an empty tree, so that its counts come from its own prompt.ini
        // alone. No default-configuration tree is put back.
        fs::remove_all(at("localize"));
        put("localize/prompts/ENU/prompt.ini", c.ini);
        // The folder is there in each case, but only the last one has a prompt [Dir] whose file
        // would need that name.
        fs::create_directories(at("localize/prompts/ENU/Dir.WAV")); // no file can be built there
        open();
        form->cmdCreatePrompts_Click();
        EXPECT_EQ(form->lastRun().summary(), c.summary);
        EXPECT_EQ(form->lastRun().succeeded(), c.succeeded);
        if (c.errorLine) {
            EXPECT_EQ(logLines(std::string("    ") + c.errorLine).size(), 1u)
                << log("VantorPromptConstruction.log");
        } else {
            EXPECT_TRUE(logLines("    (error)").empty()) << log("VantorPromptConstruction.log");
        }
    }
}

} // namespace

namespace {

// A stop request (a signal, or a window's Cancel) while a prompt is built: that prompt keeps
// its old recording, the walk ends there, and the log says at which prompt.
TEST_F(VantorTest, aStopRequestRollsBackThePromptBeingBuiltAndEndsTheWalk) {
    useStandInSegjoin();
    configure("ENU");
    install();
    open();
    const std::string menu = at("localize/prompts/ENU/menus/Menu.wav");
    const std::string held = work.file("held");
    ScopedEnv slow("SEGJOIN_STANDIN_SLOW", menu.c_str());
    ScopedEnv mark("SEGJOIN_STANDIN_MARK", held.c_str());
    ScopedEnv delay("SEGJOIN_STANDIN_DELAY", "30");
    // Clears the request on each way out, a failed ASSERT included; left set, it would reach into
    // later tests of the same process.
    struct ClearStop {
        ~ClearStop() { platform::clearStopRequest(); }
    } clearStop;
    std::thread stopper([&] {
        // The wait is bounded so that the thread ends, and join() returns, even if the mark never
        // appears. The check after the join then reports that case.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(held) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        platform::requestStop(SIGTERM);
    });
    form->cmdCreatePrompts_Click();
    // Joined before the first ASSERT, since returning from the test with a joinable thread would
    // terminate the program.
    stopper.join();
    ASSERT_TRUE(fs::exists(held)) << "the stand-in never held the menu prompt back";

    EXPECT_EQ(readFile(menu), "old menu");
    EXPECT_EQ(readFile(at("localize/prompts/ENU/greetenu001.WAV")), "old greeting");
    EXPECT_EQ(readFile(at("localize/prompts/ENU/menus/deep/BYE.WAV")).substr(0, 4), "RIFF");
    EXPECT_FALSE(fs::exists(at("localize/DefaultConfiguration/ENU/DEFAULT.WAV")));
    // Two lines record the stop: this unindented one from the walk, and the indented one below
    // from the construction that was broken off.
    EXPECT_EQ(logLines("(error) Stopped"),
              std::vector<std::string>{"(error) Stopped by SIGTERM at prompt 2"});
    EXPECT_EQ(logLines("    (error):18 "),
              std::vector<std::string>{"    (error):18 (Stopped by SIGTERM) in procedure "
                                       "cmdConstructWavFromString_Click of Form frmMain"});
    const frmImportVantorPrompts::Run& run = form->lastRun();
    // BYE was built as prompt 1 and MENU failed as prompt 2. Main, the greeting and DEFAULT were
    // never reached, so they are in no count.
    EXPECT_EQ(run.promptCounter, 2);
    EXPECT_EQ(run.built, 1);
    EXPECT_EQ(run.failed, 1);
    EXPECT_FALSE(main->bBatchMode());

    // The rolled-back prompt was not written by the batch: the window builds over it without
    // asking.
    platform::clearStopRequest();
    // Takes the place of the path set through slow, so that the build below is not held back.
    ScopedEnv fast("SEGJOIN_STANDIN_SLOW", "");
    host.messages.clear();
    ASSERT_EQ(main->txtOutputFileName.Text, menu);
    main->txtInputText.Text = "MENU";
    main->cmdConstructWavFromString_Click();
    // A single "Done." and no "Replace" question: MENU does not count as a file the batch wrote.
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Done."});
    EXPECT_EQ(decodeTty(menu), " MENU");
}

// The window holds the run's last prompt afterwards; building it again asks first, and No
// leaves the prompt as the run built it.
TEST_F(VantorTest, aWindowBuildOverTheRunsLastPromptAsksFirst) {
    configure("ENU");
    install();
    open();
    form->cmdCreatePrompts_Click();
    const std::string last = at("localize/DefaultConfiguration/ENU/DEFAULT.WAV");
    // The default-configuration tree is walked last, so its one prompt is what the main form still
    // names as output.
    ASSERT_EQ(main->txtOutputFileName.Text, last);
    const std::string built = readFile(last);
    host.messages.clear();
    // A different text from the one built, so that a build going ahead despite the No would show
    // up in the decoded recording.
    main->txtInputText.Text = "OTHER";
    main->cmdConstructWavFromString_Click(); // answered No
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Replace " + last + "?"});
    EXPECT_EQ(readFile(last), built);
    EXPECT_EQ(decodeTty(last), " DEFAULT");
}

} // namespace
