/*
 * Drives the main window through its public controls and click handlers and checks what comes out:
 * the diagnostic text, the boxes and clipboard blocks recorded by a scripted host, and the WAV
 * files in a private program folder. The fixture loads the window and points its output into that
 * folder; a test then changes files, settings or the host's answers, runs a construction and reads
 * the results straight after it. The audio is checked by its bytes, by its sample count or by
 * decoding it back to text. Batch runs are the exception to reading at once: a run handed to the
 * batch must be awaited before its file or its error can be relied on.
 */
#include "frmMain.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "TestSupport.h"
#include "TextFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;
using construction::frmMain;

namespace {

// The column line that stands before the rules in a dictionary file written by a test.
const std::string kDictionaryHeader = "KEY, VALUE\r\n";

// A main window running in its own copy of the program folder.
class FrmMainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The load may raise boxes of its own, so the recorded messages are dropped after it and a
        // test sees just those it causes. The output path is set last and replaces the window's
        // default, which lies under the user's home.
        form = std::make_unique<frmMain>(host);
        form->Form_Load();
        host.messages.clear();
        out = dir.file("out.wav");
        form->txtOutputFileName.Text = out;
    }
    // The window is destroyed while the host it was built on and its folder still exist.
    void TearDown() override { form.reset(); }

    // Runs one construction from start to finish. With translation on, the text gets a leading
    // space ("Hi 5" becomes " HI 5"), so tests that count characters or segments pass false.
    void build(const std::string& text, bool translate = true) {
        form->txtInputText.Text = text;
        form->mnuApplyTranslationTable.Checked = translate;
        form->cmdConstructWavFromString_Click();
    }

    bool exists(const std::string& name) { return fs::exists(dir.path() / name); }
    // The chunk files in the working folder.
    std::vector<std::string> chunkFiles() {
        std::vector<std::string> found;
        // A search with rfind from position 0 can match only at the start, so this is a prefix
        // test. The iteration order is unspecified; the callers compare with an empty list, where
        // order does not matter.
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("MultiWAVChunk", 0) == 0)
                found.push_back(e.path().filename().string());
        return found;
    }

    // Members are constructed in this order and destroyed in reverse: the folder is there before
    // the window and outlives it, and the host, which the window takes by reference, does too.
    PrivateProgramFolder dir;
    ScriptedHost host;
    std::unique_ptr<frmMain> form;
    std::string out;
};

TEST_F(FrmMainTest, startsWithItsControlsAndMenus) {
    EXPECT_EQ(form->Caption, "Velloran");
    EXPECT_EQ(form->cmdConstructWavFromString.Caption, "Create WAV File");
    EXPECT_EQ(form->Frame2.Caption, "Diagnostic Output");
    EXPECT_TRUE(form->mnuApplyTranslationTable.Checked);
    EXPECT_FALSE(form->mnuVantorPrompts.Visible);
    EXPECT_FALSE(form->seperator3.Visible);
    // A second window, not loaded, shows that the default path is set by construction alone; the
    // fixture has already overwritten its own window's path. HOME must be set, as a std::string
    // cannot be made from a null pointer.
    frmMain fresh(host);
    EXPECT_EQ(fresh.txtOutputFileName.Text, std::string(std::getenv("HOME")) + "/TTYOutput.wav");
}

TEST_F(FrmMainTest, builtTextDecodesAndEndsOnTheClipboard) {
    build("Hi 5");
    // The space after "New Text=" is the one that translation puts before the text; the original
    // line shows the text upper-cased but without it.
    EXPECT_EQ(form->txtDiag.Text,
              "File path=" + out + "\r\nOriginal String=HI 5\r\nNew Text= HI 5\r\n\r\n");
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Done."});
    // Busy goes on once and off once, so the window is not left busy after the build.
    EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
    ASSERT_EQ(host.clipboardWaves.size(), 1u);
    const std::string bytes = readFile(out);
    EXPECT_EQ(std::string(host.clipboardWaves[0].begin(), host.clipboardWaves[0].end()), bytes);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // For " HI 5" the list is the lead-in silence, a letters shift, space, H, I, space, a figures
    // shift, 5, and a closing letters shift because the text ends in figures. The output comes
    // last, in quotes.
    EXPECT_EQ(form->commandLine(), "segjoin smallsilence.wav LTRS.wav space.wav h.wav i.wav "
                                   "space.wav FIGS.WAV 5.wav LTRS.WAV \"" +
                                       out + "\" ");
    EXPECT_EQ(decodeTty(out), " HI 5");
}

TEST_F(FrmMainTest, withoutTranslationTextGetsNoLeadingSpaceAndDigitsComeFirst) {
    build("123 go", false);
    // Upper-casing does not depend on the translation table: "go" comes out as "GO" with it off.
    EXPECT_NE(form->txtDiag.Text.find("\r\nNew Text=123 GO\r\n"), std::string::npos);
    EXPECT_EQ(decodeTty(out), "123 GO");
}

TEST_F(FrmMainTest, emptyTextIsRefusedButSpacesAreBuilt) {
    // A marker in the diagnostic box shows that the refusal comes before anything is written
    // there.
    form->txtDiag.Text = "kept";
    build("");
    EXPECT_EQ(host.messageTexts(),
              std::vector<std::string>{
                  "You must first enter some text to convert into TTY/TDD WAV format."});
    EXPECT_EQ(form->txtDiag.Text, "kept");
    EXPECT_FALSE(fs::exists(out));

    host.messages.clear();
    // Translation is off, so no leading space is added and the three typed spaces are the whole
    // text. They count as text: the refusal is for an empty string, not for a blank one.
    build("   ", false);
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Done."});
    EXPECT_TRUE(fs::exists(out));
}

TEST_F(FrmMainTest, dictionaryVetoBuildsNothingButStillCopiesExistingFile) {
    // The key matches inside a word: "CONTEST" contains "TEST", which is enough to skip the whole
    // text.
    writeFile(dir.file("dictionary.txt"), kDictionaryHeader + "TEST, <skip>\r\n");
    // The dictionary was written after the window's load, so it has to be read again before the
    // rule can apply.
    form->mnuReloadDictionary_Click();
    writeFile(out, "old content");
    build("contest results");
    EXPECT_EQ(form->txtDiag.Text, "File path=" + out +
                                      "\r\nOriginal String=CONTEST RESULTS\r\n"
                                      "File skipped per dictionary translation rules\r\n\r\n");
    EXPECT_EQ(readFile(out), "old content");
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Done."});
    ASSERT_EQ(host.clipboardWaves.size(), 1u);
    // "old content" is 11 bytes, so the clipboard got the file that was there before, not new
    // audio.
    EXPECT_EQ(host.clipboardWaves[0].size(), 11u);
    EXPECT_TRUE(form->lastOutcome().skipped);
}

// A batch's side of the constructions: it keeps their lines and, when it takes them, their
// last runs.
struct RecordingBatch : construction::BatchOutput {
    void DiagOutput(const std::string& line) override {
        lines.push_back(line);
        // Counts a line only once a run has been handed over, which separates the lines written
        // before the run's start from those after it.
        if (!runs.empty())
            ++linesAfterRun;
    }
    // The answer decides who waits: with false the construction awaits its last run itself, with
    // true it hands that run over while its outcome is still open.
    bool takesLastRun() const override { return takesRuns; }
    // The run is moved in, so the batch owns it from here on and learns of a failure by calling
    // wait() on it.
    void lastRunStarted(construction::SegjoinRun run) override { runs.push_back(std::move(run)); }

    bool takesRuns = false;
    std::vector<std::string> lines;
    std::vector<construction::SegjoinRun> runs;
    size_t linesAfterRun = 0;
};

TEST_F(FrmMainTest, batchModeSendsTheLinesToTheBatchAndLeavesTheWindowAlone) {
    RecordingBatch batch;
    // Setting a batch output is what turns batch mode on; no separate flag is set.
    form->setBatchOutput(&batch);
    EXPECT_TRUE(form->bBatchMode());
    form->txtDiag.Text = "from before";
    build("A*", false);
    // The lines carry no line ends here, and the blank line that closes the report in the window
    // arrives as an empty string. The '*' stays in the "New Text" line although no audio is made
    // for it.
    EXPECT_EQ(batch.lines,
              (std::vector<std::string>{"File path=" + out, "Original String=A*",
                                        "    '*' character not supported by Boudot protocol!  "
                                        "Skipped.",
                                        "New Text=A*", ""}));
    EXPECT_EQ(form->txtDiag.Text, "from before");
    // In batch mode neither the "Done." box nor the clipboard copy takes place, so a batch of many
    // prompts does not stop at boxes.
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.clipboardWaves.empty());
    EXPECT_TRUE(batch.runs.empty()); // awaited: this batch does not take runs
    EXPECT_TRUE(form->lastOutcome().built);
    EXPECT_TRUE(fs::exists(out));

    form->Form_Load(); // batch mode ends with the window's load
    EXPECT_FALSE(form->bBatchMode());
}

TEST_F(FrmMainTest, aBatchThatTakesRunsGetsTheLastOneRunningUnlessChunkFilesWereMade) {
    RecordingBatch batch;
    batch.takesRuns = true;
    form->setBatchOutput(&batch);
    build("A", false);
    // One run for one short text: "A" needs no chunk file, so its single run is also the last and
    // goes to the batch.
    ASSERT_EQ(batch.runs.size(), 1u);
    EXPECT_EQ(batch.runs[0].output(), out);
    // Only the lines after the run's start wait for its outcome.
    EXPECT_EQ(batch.linesAfterRun, 2u);
    // Neither built nor failed: the outcome is open when the click handler returns, and code that
    // reads it must allow for this third state.
    EXPECT_FALSE(form->lastOutcome().built);
    EXPECT_FALSE(form->lastOutcome().failed);
    // Without this wait the file could still be missing or half written when it is read below.
    batch.runs[0].wait();
    EXPECT_EQ(readFile(out).substr(0, 4), "RIFF");

    // The chunk files' names come again in the next construction: such a run is awaited.
    build(std::string(801, 'A'), false);
    // Still one run: 801 characters need a chunk file, so the batch was handed nothing and the
    // outcome is already known when the call returns.
    EXPECT_EQ(batch.runs.size(), 1u);
    EXPECT_TRUE(form->lastOutcome().built);

    // A failure shows when the run is awaited, in the construction's own words.
    fs::remove(dir.path() / "h.wav");
    build("Hi", false);
    // The run is handed over even though a segment file is missing. The start succeeds and the
    // error comes out of wait().
    ASSERT_EQ(batch.runs.size(), 2u);
    try {
        batch.runs[1].wait();
        FAIL() << "segjoin built a text without its segment";
    } catch (const platform::RuntimeError& e) {
        // The batch has just the exception, so the window's class turns it into the same number,
        // text and procedure name that the diagnostic box shows for a run awaited by the window.
        EXPECT_EQ(frmMain::constructErrorReport(e),
                  "(error):1002 (segjoin could not build " + out +
                      ": unable to open file: h.wav) in procedure cmdConstructWavFromString_Click "
                      "of Form frmMain");
    }
}

// Chunk runs: every 801 characters the run so far goes into a chunk file, which the next run
// reads; no chunk file is left once the construction is done, and one of an earlier
// construction is no obstacle.
struct ChunkCase {
    size_t characters;
    // One chunk run for each full 801 characters: 800 gives 0, 801 gives 1, 1602 gives 2, and
    // 20000 gives 24, since 24 * 801 is 19224 and the 776 left over go into the last run.
    int chunkRuns;
};

class FrmMainChunkTest : public FrmMainTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(FrmMainChunkTest, longTextsAreJoinedInStagesWithoutLosingAudio) {
    const ChunkCase& c = GetParam();
    // Unknown characters make empty groups, which count like any other.
    std::string text(c.characters, 'A');
    // The tab has no segment of its own, yet the shifts around it are sent, which is where the
    // extra FIGS and LTRS in the count below come from.
    text[1] = '\t';
    // The leftover is planted just where the construction makes a chunk file of that name itself,
    // because the folder must hold no chunk file afterwards.
    if (c.chunkRuns > 0)
        writeFile(dir.file("MultiWAVChunk1.wav"), "an earlier construction's chunk");
    build(text, false);
    EXPECT_FALSE(form->lastOutcome().failed) << form->txtDiag.Text;
    EXPECT_EQ(chunkFiles(), std::vector<std::string>{});
    // Lead-in, then eight 176-sample elements for each segment: LTRS, A, FIGS, LTRS, the other
    // A's, and no closing shift.
    const size_t segments = c.characters - 1 + 3;
    // For 800 characters there are 799 A's and 3 shifts, so 802 segments of 1408 samples plus 3200
    // for the lead-in: 1132416. A lead-in repeated for a chunk, or a segment lost or doubled where
    // two runs meet, would change the total.
    EXPECT_EQ(readWav(out).samples.size(), 3200 + segments * 8 * 176);
    // The last run joins the last chunk file, if any, and the rest; both paths quoted.
    const std::string last = form->commandLine();
    // The silence opens the first run only; a later run starts from the chunk file, which already
    // contains it. With 1602 characters the last run therefore reads MultiWAVChunk2.wav.
    const std::string source =
        c.chunkRuns == 0
            ? "smallsilence.wav "
            : "\"" + dir.file("MultiWAVChunk" + std::to_string(c.chunkRuns) + ".wav") + "\" ";
    EXPECT_EQ(last.rfind("segjoin " + source, 0), 0u) << last;
    const std::string destination = " \"" + out + "\" ";
    // The sizes are unsigned, so a command line shorter than the destination would wrap the
    // subtraction and make substr throw, which also fails the test.
    EXPECT_EQ(last.substr(last.size() - destination.size()), destination) << last;
}

// The values stand on both sides of the 801 limit, at its double, and far beyond it. The character
// count becomes the test's name, so it must differ between the cases.
INSTANTIATE_TEST_SUITE_P(Runs, FrmMainChunkTest,
                         ::testing::Values(ChunkCase{800, 0}, ChunkCase{801, 1}, ChunkCase{1602, 2},
                                           ChunkCase{20000, 24}),
                         [](const auto& p) { return std::to_string(p.param.characters); });

TEST_F(FrmMainTest, longTextDecodesBackWhole) {
    const std::string phrase = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789. ";
    std::string text;
    while (text.size() < 2000)
        text += phrase;
    // The phrase has 56 characters, so 36 copies make 2016 and are cut to 2000. That needs two
    // chunk runs, and the text ends in a space, which must survive decoding too.
    text.resize(2000);
    build(text, false);
    EXPECT_EQ(chunkFiles(), std::vector<std::string>{});
    EXPECT_EQ(decodeTty(out), text);
}

// The read-only mark is cleared and stays cleared; the rest of what the file was is kept,
// whatever the umask.
TEST_F(FrmMainTest, readOnlyOutputIsReplaced) {
    writeFile(out, "stale");
    ::chmod(out.c_str(), 0444);
    struct stat before, after;
    // The state is taken after the mark is set, so the comparison below starts from mode 0444.
    ASSERT_EQ(::stat(out.c_str(), &before), 0);
    build("A", false);
    EXPECT_EQ(readFile(out).substr(0, 4), "RIFF");
    ASSERT_EQ(::stat(out.c_str(), &after), 0);
    // 0444 with the owner's write bit, 0200, is 0644: group and others gain nothing.
    EXPECT_EQ(after.st_mode & 07777, (before.st_mode & 07777) | S_IWUSR);
    EXPECT_EQ(after.st_mode & 07777, 0644u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
}

TEST_F(FrmMainTest, readOnlyMarkThatCannotBeClearedIsReportedAndTheRunGoesOn) {
    // Only the file's owner may clear its mark: try as an unprivileged user on root's file.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file that another user cannot change";
    writeFile(out, "stale");
    ::chmod(out.c_str(), 0444);
    // The folder is opened to everyone because the unprivileged child has to create and replace
    // files in it. The old output itself stays root's.
    fs::permissions(dir.path(), fs::perms::all);
    // Dropping root cannot be undone, so it happens in a child and the test process keeps its
    // rights.
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the user is changed, the process no longer has the right to
        // change its group. Exit status 2 tells the parent that the user could not be changed,
        // which is a skip and not a failure.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        // A failed expectation in the child would not reach the parent's test result, so the
        // findings are gathered as flags and passed on as the exit status.
        build("A", false);
        const std::string& diag = form->txtDiag.Text;
        const bool reported =
            diag.find("(error):70 (Permission denied: " + out +
                      " (Operation not permitted)) in procedure "
                      "cmdConstructWavFromString_Click of Form frmMain\r\n") != std::string::npos;
        // The final run went on: segjoin replaced the file, which the folder allows.
        const bool finalRunTried = form->commandLine().find(out) != std::string::npos &&
                                   readFile(out).rfind("RIFF", 0) == 0;
        // stderr is unbuffered, so the text is out before _exit, which does not flush stdio
        // buffers and runs no destructors.
        if (!reported || !finalRunTried)
            std::fputs(diag.c_str(), stderr);
        ::_exit(reported && finalRunTried ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "cannot act as an unprivileged user here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A long text that fails at a chunk file: the box says which file, not only the output.
TEST_F(FrmMainTest, aFailedChunkFileIsNamedInTheBox) {
    // A directory of that name makes creating the chunk file fail, for root as well, which a
    // read-only mark would not do.
    fs::create_directory(dir.path() / "MultiWAVChunk1.wav"); // stands where the chunk goes
    // 900 characters are over the 801 limit, so a chunk run comes before the one that writes the
    // output.
    build(std::string(900, 'A'), false);
    EXPECT_EQ(
        host.messageTexts(),
        std::vector<std::string>{"The WAV file was not built: " + out +
                                 "\nsegjoin could not build " + dir.file("MultiWAVChunk1.wav") +
                                 ": unable to create file: " + dir.file("MultiWAVChunk1.wav")});
    // The last run would have read the chunk, so after its failure no output is made.
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(FrmMainTest, pathsWithSpacesAndQuotesStayOneArgument) {
    // The name holds both a space, which needs quoting, and quotes, which must not end that
    // quoting. Finding the file under this exact name shows that it went through as one argument.
    out = dir.file("my \"odd\" name.wav");
    form->txtOutputFileName.Text = out;
    build("A", false);
    EXPECT_FALSE(form->lastOutcome().failed) << form->txtDiag.Text;
    EXPECT_EQ(readFile(out).substr(0, 4), "RIFF");
}

TEST_F(FrmMainTest, failedRunIsReportedAndNotCalledDone) {
    fs::remove(dir.path() / "h.wav");
    // The old file must not pass for a result: after a failed run it is not copied to the
    // clipboard, unlike after a dictionary skip.
    writeFile(out, "stale");
    build("Hi", false);
    EXPECT_NE(
        form->txtDiag.Text.find(
            "(error):1002 (segjoin could not build " + out +
            ": unable to open file: h.wav) in procedure cmdConstructWavFromString_Click of Form "
            "frmMain\r\n"),
        std::string::npos)
        << form->txtDiag.Text;
    // The box names just the output here, because the file that could not be built is the output
    // itself; the cause is in the diagnostic text.
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"The WAV file was not built: " + out});
    EXPECT_TRUE(host.clipboardWaves.empty());
    EXPECT_TRUE(form->lastOutcome().failed);
}

TEST_F(FrmMainTest, missingConcatenatorIsReportedAndConstructionGoesOn) {
    fs::remove(dir.path() / "segjoin");
    build("A", false);
    // The error line stands between the original and the new text: the failure is reported where
    // the run was tried, and the rest of the report still follows.
    EXPECT_EQ(form->txtDiag.Text,
              "File path=" + out + "\r\nOriginal String=A\r\n" +
                  "(error):53 (File not found) in procedure cmdConstructWavFromString_Click of "
                  "Form frmMain\r\nNew Text=A\r\n\r\n");
    // Busy is switched off on the error path as well.
    EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
}

TEST_F(FrmMainTest, browseTakesTheChosenPathOrKeepsTheOldOne) {
    // The answers are used in order: first a cancelled dialog, which leaves the path alone, then a
    // chosen file.
    host.dialogAnswers = {std::nullopt, std::string("/tmp/chosen.wav")};
    form->cmdBrowse_Click();
    EXPECT_EQ(form->txtOutputFileName.Text, out);
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_TRUE(host.dialogs[0].save);
    EXPECT_EQ(host.dialogs[0].options.title, "Select file to store WAV output");
    EXPECT_EQ(host.dialogs[0].options.defaultExtension, ".WAV");
    // The dialog opens on the current path, so confirming it unchanged keeps that path.
    EXPECT_EQ(host.dialogs[0].options.fileName, out);
    form->cmdBrowse_Click();
    EXPECT_EQ(form->txtOutputFileName.Text, "/tmp/chosen.wav");
}

TEST_F(FrmMainTest, menuHandlers) {
    form->mnuApplyTranslationTable_Click();
    EXPECT_FALSE(form->mnuApplyTranslationTable.Checked);
    form->mnuApplyTranslationTable_Click();
    EXPECT_TRUE(form->mnuApplyTranslationTable.Checked);

    {
        // The variable is set just for this block, so the second call below runs without it.
        ScopedEnv editor("VELLORAN_EDITOR", "my-editor");
        form->mnuEditDictionary_Click();
    }
    ASSERT_EQ(host.programsStarted.size(), 1u);
    EXPECT_EQ(host.programsStarted[0],
              (std::vector<std::string>{"my-editor", form->translation().DictionaryPath()}));

    // A viewer that cannot start names the command that failed and how to choose another.
    ScopedEnv noEditor("VELLORAN_EDITOR", nullptr);
    // With no editor set, the handler falls back to xdg-open. The scripted error makes that start
    // fail, and its text ends up in the brackets of the message.
    host.startProgramError = platform::makeError(platform::err::FileNotFound);
    form->mnuEditDictionary_Click();
    EXPECT_EQ(host.messageTexts(),
              std::vector<std::string>{
                  "(error):53 (the viewer could not be started: xdg-open " +
                  form->translation().DictionaryPath() +
                  " (File not found); set VELLORAN_EDITOR to the program that should show "
                  "text files) in procedure mnuEditDictionary_Click of Form frmMain"});

    form->mnuCreateAlphabet_Click();
    ASSERT_EQ(host.formsShown.size(), 1u);
    EXPECT_EQ(host.formsShown[0].name, "frmConstructAlphabet");
    EXPECT_TRUE(host.formsShown[0].modal);

    form->cmdExit_Click();
    form->mnuExit_Click();
    // Both ways out ask the host to end the program. The scripted host counts the request and
    // returns, so the test goes on.
    EXPECT_EQ(host.endProgramCalls, 2);
}

// A window that opens from the menu, counting its loads.
struct CountingForm : forms::Form {
    explicit CountingForm(const char* name, bool loads = true) : name_(name), loads_(loads) {}
    const char* formName() const override { return name_; }
    // False stands for a window that closes itself while loading; the caller must then neither
    // show it nor mark it as loaded.
    bool Load() override {
        ++loadCount;
        return loads_;
    }
    int loadCount = 0;
    // The pointer is kept, not the characters, so the name must outlive the form; the string
    // literals passed here do.
    const char* name_;
    bool loads_;
};

TEST_F(FrmMainTest, menusOpenWindowsByTheirOwnNamesAndRefuseUnknownOnes) {
    CountingForm csv("frmImportFromCSV"), vantor("frmImportVantorPrompts", false);
    // Menu handlers find a window by the name it returns from formName(), so it has to be
    // registered before its menu is clicked.
    form->registerForm(csv);
    form->registerForm(vantor);

    form->cmdImportPromptsFromCSV_Click();
    form->cmdImportPromptsFromCSV_Click(); // already loaded: shown again, not reloaded
    EXPECT_EQ(csv.loadCount, 1);
    ASSERT_EQ(host.formsShown.size(), 2u);
    EXPECT_EQ(host.formsShown[0].form, &csv);
    EXPECT_FALSE(host.formsShown[0].modal);

    // A window whose load closes it again is not shown.
    form->mnuVantorPrompts_Click();
    EXPECT_EQ(vantor.loadCount, 1);
    EXPECT_FALSE(vantor.Loaded);
    EXPECT_EQ(host.formsShown.size(), 2u);

    // No window is registered for this entry, and the handler throws instead of doing nothing.
    EXPECT_THROW(form->mnuAbout_Click(), forms::UnknownFormError);
}

TEST_F(FrmMainTest, remoteSessionIsRefusedAtStartUp) {
    // A host of its own keeps the refusal's box and end request apart from the fixture's records.
    ScriptedHost other;
    frmMain remote(other);
    {
        ScopedEnv remoteSession("XRDP_SESSION", "1");
        remote.Form_Load();
    }
    EXPECT_EQ(other.messageTexts(),
              std::vector<std::string>{
                  "This tool cannot run in a Windows Terminal Server sessions because of it's "
                  "interaction with WAV drivers.  Exiting..."});
    // Form_Load returns after asking to end, because the scripted host does not stop the process.
    EXPECT_EQ(other.endProgramCalls, 1);
}

TEST_F(FrmMainTest, clipboardCopyOfEmptyAndMissingFiles) {
    writeFile(dir.file("empty.wav"), "");
    // An empty file is not an error: the clipboard gets a block of zero bytes and no box appears.
    form->myCopyWavToClipboard(dir.file("empty.wav"));
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(host.clipboardWaves.size(), 1u);
    EXPECT_TRUE(host.clipboardWaves[0].empty());

    form->myCopyWavToClipboard(dir.file("missing.wav"));
    // The open fails, then the read, the close and the copy that depend on it, each with
    // its own box; the clipboard still gets an empty block.
    auto box = [](const std::string& error) {
        return "(error):" + error + " in procedure myCopyWavToClipboard of Form frmMain";
    };
    EXPECT_EQ(
        host.messageTexts(),
        (std::vector<std::string>{
            box("53 (File not found: " + dir.file("missing.wav") + " (No such file or directory))"),
            box("52 (Bad file name or number)"), box("52 (Bad file name or number)"),
            box("9 (Subscript out of range)")}));
    ASSERT_EQ(host.clipboardWaves.size(), 2u);
    EXPECT_TRUE(host.clipboardWaves[1].empty());
}

TEST_F(FrmMainTest, verifyingAPromptThatReadsAsSentSaysDone) {
    // Setting the mark directly skips the click handler, so nothing is written to the settings
    // store.
    form->mnuVerifyPrompts.Checked = true;
    build("Hi 5");
    EXPECT_EQ(form->txtDiag.Text,
              "File path=" + out + "\r\nOriginal String=HI 5\r\nNew Text= HI 5\r\n\r\n");
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Done."});
    EXPECT_FALSE(form->lastOutcome().misread);
}

TEST_F(FrmMainTest, verifyingListsTheCharactersNotSentAndDoesNotSayDone) {
    form->mnuVerifyPrompts.Checked = true;
    build("\u20ac5 \u4e2d*\u20ac", false);
    // Each character is listed once, in the order of its first appearance: the euro sign occurs
    // twice in the text and has two error lines above, but a single place here.
    const std::string notSent = "    (error) Not sent: \u20ac \u4e2d *\r\n";
    EXPECT_EQ(form->txtDiag.Text,
              "File path=" + out +
                  "\r\nOriginal String=\u20ac5 \u4e2d*\u20ac\r\n"
                  "(error) unknown character encountered:\u20ac\r\n"
                  "(error) unknown character encountered:\u4e2d\r\n"
                  "    '*' character not supported by Boudot protocol!  Skipped.\r\n"
                  "(error) unknown character encountered:\u20ac\r\n" +
                  notSent + "New Text=\u20ac5 \u4e2d*\u20ac\r\n\r\n");
    EXPECT_TRUE(form->lastOutcome().built);
    EXPECT_TRUE(form->lastOutcome().misread);
    EXPECT_EQ(host.messageTexts(),
              std::vector<std::string>{std::string(construction::text::kMisread) + out +
                                       "\n(error) Not sent: \u20ac \u4e2d *"});
    // The prompt is not offered for pasting, and the one before it is taken off.
    EXPECT_TRUE(host.clipboardWaves.empty());
    // Clearing matters because a paste would otherwise bring the previous prompt in place of the
    // one just refused.
    EXPECT_EQ(host.clipboardClears, 1);

    // Without verifying, the same text says Done. as it always did.
    host.messages.clear();
    form->mnuVerifyPrompts.Checked = false;
    build("\u20ac5", false);
    EXPECT_EQ(form->txtDiag.Text.find("Not sent"), std::string::npos);
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Done."});
}

// The alphabet builder's 50-baud set at a 45.45-baud site: the window warns after the build,
// shows both rates, and a verified prompt is flagged until the site's rate is 50 too.
TEST_F(FrmMainTest, aPromptAtAnotherRateThanTheSitesIsFlagged) {
    form->ShowAlphabetStatus();
    EXPECT_EQ(form->lblAlphabet.Caption, "Alphabet: 45.45 baud");
    alphabet::frmConstructAlphabet& alphabet = form->alphabetForm();
    alphabet.optBaudot45.Value = false;
    alphabet.optBaudot50.Value = true;
    // Makes new segment files at 50 baud; the site's rate stays at 45.45, and the mismatch warning
    // comes after the builder's own "Done.".
    alphabet.cmdCreateAlphabet_Click();
    EXPECT_EQ(
        host.messageTexts(),
        (std::vector<std::string>{
            "Done.", "The prompts will be at 50 baud while the site's TTYs use 45.45 baud."}));
    EXPECT_EQ(form->lblAlphabet.Caption, "Alphabet: 50 baud (the site's TTYs use 45.45 baud)");

    host.messages.clear();
    form->mnuVerifyPrompts.Checked = true;
    build("Hello there");
    // Built and misread hold together: the WAV file exists, but reading it at the site's rate does
    // not give the text back.
    EXPECT_TRUE(form->lastOutcome().built);
    EXPECT_TRUE(form->lastOutcome().misread);
    const std::string& diag = form->txtDiag.Text;
    const size_t reads = diag.find("\r\n    (error) A TTY reads: ");
    ASSERT_NE(reads, std::string::npos) << diag;
    EXPECT_LT(reads, diag.find("New Text= HELLO THERE")) << diag;
    ASSERT_EQ(host.messages.size(), 1u);
    // Just the start of the box is compared, since what a TTY prints at the wrong rate is garbled
    // and not worth fixing in a test.
    EXPECT_EQ(host.messages[0].text.rfind(
                  construction::text::kMisread + out + "\n(error) A TTY reads: ", 0),
              0u)
        << host.messages[0].text;

    host.messages.clear();
    form->mnuTtyRate50_Click();
    EXPECT_TRUE(form->mnuTtyRate50.Checked);
    EXPECT_FALSE(form->mnuTtyRate45.Checked);
    EXPECT_EQ(form->lblAlphabet.Caption, "Alphabet: 50 baud");
    // The segments are the same as before; only the rate used for reading has changed, and that is
    // enough to clear the flag.
    build("Hello there");
    EXPECT_FALSE(form->lastOutcome().misread) << form->txtDiag.Text;
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Done."});

    // An alphabet at the site's rate warns of nothing.
    host.messages.clear();
    alphabet.cmdCreateAlphabet_Click();
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Done."});
}

TEST_F(FrmMainTest, theTtyRateAndVerifyingAreKeptInTheSettingsStore) {
    EXPECT_TRUE(form->mnuTtyRate45.Checked);
    EXPECT_FALSE(form->mnuVerifyPrompts.Checked);
    form->mnuTtyRate50_Click();
    form->mnuVerifyPrompts_Click();
    {
        frmMain next(host);
        next.Form_Load();
        // A second window reads what the first one's handlers stored, so the choices are written
        // at the click and not when the window closes.
        EXPECT_EQ(next.ttyRate(), 50);
        EXPECT_TRUE(next.mnuTtyRate50.Checked);
        EXPECT_TRUE(next.mnuVerifyPrompts.Checked);
    }
    const std::string registry = readFile(dir.file("registry.reg"));
    // The rate is stored as text, which can hold 45.45 where a dword cannot; the verify mark is a
    // dword of 0 or 1.
    EXPECT_NE(registry.find(
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Benchmoor\\Administration "
                  "Tools\\Velloran\\Site]\n\"TTYRate\"=\"50\"\n\"VerifyPrompts\"=dword:00000001\n"),
              std::string::npos)
        << registry;
    EXPECT_TRUE(host.messages.empty());

    // A settings file that cannot be written is named; the choice holds for this session.
    ScopedEnv unwritable("VELLORAN_REGISTRY", dir.path().string());
    // The settings path is now a folder, which cannot be opened for writing as a file, so the save
    // fails while the new rate still takes effect.
    form->mnuTtyRate45_Click();
    EXPECT_EQ(form->ttyRate(), 45.45);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text.rfind(construction::text::kSettingNotKept, 0), 0u);
    EXPECT_NE(host.messages[0].text.find(dir.path().string()), std::string::npos)
        << host.messages[0].text;
}

} // namespace
