#include "frmImportFromCSV.h"
#include "BatchFixture.h"
#include "Interrupt.h"

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace batchtest;
using batch::frmImportFromCSV;

namespace {

const char kDone[] = "Done.  View log file now?";

// A file size limit on this process for the object's life, with SIGXFSZ ignored: a write past
// the limit fails (EFBIG) instead of ending the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(size_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &old_) != 0 || old_.rlim_max < bytes)
            return;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        if (active_)
            ::setrlimit(RLIMIT_FSIZE, &old_);
        if (oldHandler_ != SIG_ERR)
            std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return active_; }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_ERR;
    bool active_ = false;
};

class CsvImportTest : public BatchFixture {
  protected:
    void SetUp() override {
        BatchFixture::SetUp();
        form = std::make_unique<frmImportFromCSV>(host, *main, splash);
        main->registerForm(*form);
        main->cmdImportPromptsFromCSV_Click();
        main->mnuApplyTranslationTable.Checked = false;
    }
    void TearDown() override {
        form.reset();
        BatchFixture::TearDown();
    }

    // Writes a CSV file into the work folder and picks it with Browse.
    std::string choose(const std::string& content, const std::string& name = "prompts.csv") {
        const std::string path = work.file(name);
        writeFile(path, content);
        host.dialogAnswers.push_back(path);
        form->cmdBrowse_Click();
        return path;
    }

    std::string csvLog() { return log("CSVPromptConstruction.log"); }

    // The log lines of one built row.
    std::string builtRow(const std::string& row, const std::string& file,
                         const std::string& upper) {
        return row + "\r\n    File path=" + work.file(file) + "\r\n    Original String=" + upper +
               "\r\n    New Text=" + upper + "\r\n    \r\n";
    }

    std::unique_ptr<frmImportFromCSV> form;
};

TEST_F(CsvImportTest, windowOpensWithItsControls) {
    EXPECT_EQ(form->Caption, "Import From CSV");
    EXPECT_EQ(form->Frame1.Caption,
              "Select CSV file that contains prompt name and prompt text data");
    EXPECT_EQ(form->cmdBrowse.Caption, "Browse...");
    EXPECT_EQ(form->cmdCreatePrompts.Caption, "Create Prompts");
    EXPECT_EQ(form->cmdExit.Caption, "Exit");
    ASSERT_EQ(host.formsShown.size(), 1u);
    EXPECT_FALSE(host.formsShown[0].modal);
}

struct HeaderCase {
    const char* header;
    bool accepted;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << '"' << c.header << '"';
}

class CsvHeaderTest : public CsvImportTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(CsvHeaderTest, browseAcceptsOnlyTheHeaderLineInAnyCase) {
    form->txtCSVPath.Text = "/earlier.csv";
    const std::string path = choose(std::string(GetParam().header) + "\r\na.wav, A\r\n");
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_FALSE(host.dialogs[0].save);
    EXPECT_EQ(host.dialogs[0].options.title, "Select comma seperated text file for input");
    EXPECT_EQ(host.dialogs[0].options.defaultExtension, ".TXT");
    EXPECT_TRUE(host.dialogs[0].options.filter.empty());
    if (GetParam().accepted) {
        EXPECT_EQ(form->txtCSVPath.Text, path);
        EXPECT_TRUE(host.messages.empty());
    } else {
        EXPECT_EQ(form->txtCSVPath.Text, "/earlier.csv");
        EXPECT_EQ(host.messageTexts(),
                  std::vector<std::string>{
                      "The file selected does not have a first line consisting of 'FILE, TEXT' "
                      "and is not considered valid.  Please review the help file for more "
                      "details."});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, CsvHeaderTest,
    ::testing::Values(HeaderCase{"FILE, TEXT", true}, HeaderCase{"file, text", true},
                      HeaderCase{"FILE,TEXT", false}, HeaderCase{"FILE, TEXT ", false},
                      HeaderCase{" FILE, TEXT", false}, HeaderCase{"TEXT, FILE", false}),
    [](const auto& param) {
        return (param.param.accepted ? "accepted" : "refused") + std::to_string(param.index);
    });

TEST_F(CsvImportTest, cancelAndUnreadableFilesKeepThePathSilently) {
    form->txtCSVPath.Text = "/earlier.csv";
    host.dialogAnswers.push_back(std::nullopt);
    form->cmdBrowse_Click();
    choose("", "empty.csv");
    host.dialogAnswers.push_back(work.file("absent.csv"));
    form->cmdBrowse_Click();
    EXPECT_EQ(form->txtCSVPath.Text, "/earlier.csv");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(CsvImportTest, validRowsAreBuiltAndEveryRowIsLogged) {
    writeFile(work.file("EXISTING.wav"), "old recording");
    const std::string csv = work.file("prompts.csv");
    fs::copy_file(fixturesDir() + "/prompts.csv", csv);
    host.dialogAnswers.push_back(csv);
    form->cmdBrowse_Click();
    ASSERT_EQ(form->txtCSVPath.Text, csv);
    form->cmdCreatePrompts_Click();

    EXPECT_EQ(csvLog(), builtRow("hello.wav, Hello there", "hello.wav", "HELLO THERE") +
                            builtRow("\"quoted.wav\", \"Call 555, then press 1\"", "quoted.wav",
                                     "CALL 555, THEN PRESS 1") +
                            "comma.wav, one, two\r\n(error) Invalid row\r\n\r\n"
                            "\r\n(error) Invalid row\r\n\r\n"
                            "missing/x.wav, Not built\r\n(error) Invalid File name\r\n\r\n" +
                            builtRow("EXISTING.wav, Replaced", "EXISTING.wav", "REPLACED"));
    EXPECT_EQ(host.messageTexts(),
              (std::vector<std::string>{"Done.  6 rows processed,  3 of them were good.", kDone}));
    EXPECT_EQ(host.messages[1].title, "Construction Complete");
    EXPECT_TRUE(host.programsStarted.empty());
    EXPECT_EQ(host.formsHidden, std::vector<std::string>{"frmSplashScreen"});
    EXPECT_EQ(splash.lblPromptCount.Caption, " 6");
    EXPECT_FALSE(main->bBatchMode());
    EXPECT_EQ(batch::nBatchLogFile, nullptr);
    EXPECT_FALSE(fs::exists(work.path() / "comma.wav"));
    EXPECT_FALSE(fs::exists(work.path() / "missing"));
    // The main window shows the last prompt and kept its diagnostic box.
    EXPECT_EQ(main->txtInputText.Text, "Replaced");
    EXPECT_EQ(main->txtOutputFileName.Text, work.file("EXISTING.wav"));
    EXPECT_TRUE(main->txtDiag.Text.empty());
    EXPECT_TRUE(host.clipboardWaves.empty());

    EXPECT_EQ(decodeTty(work.file("hello.wav")), "HELLO THERE");
    EXPECT_EQ(decodeTty(work.file("quoted.wav")), "CALL 555, THEN PRESS 1");
    EXPECT_EQ(decodeTty(work.file("EXISTING.wav")), "REPLACED");
}

// The progress window counts "of" the rows, and its Cancel stops the run as an interrupt does:
// the row being built is rolled back, the log says where the run stopped, the summary says
// it stopped and counts what was built, the offer to view the log still follows, and the next
// run goes ahead.
TEST_F(CsvImportTest, cancelStopsTheRunAfterTheRowsBuiltSoFar) {
    useStandInSegjoin();
    writeFile(work.file("c.wav"), "old c");
    choose("FILE, TEXT\r\na.wav, A\r\nb.wav, B\r\nc.wav, C\r\nd.wav, D\r\n");
    // c's run cannot end by itself before the Cancel.
    ScopedEnv slow("SEGJOIN_STANDIN_SLOW", work.file("c.wav").c_str());
    ScopedEnv delay("SEGJOIN_STANDIN_DELAY", "30");
    struct ClearStop {
        ~ClearStop() { platform::clearStopRequest(); }
    } clearStop;
    std::vector<std::string> totals;
    // Cancel is pressed once b is counted; c, being built, is rolled back and counted.
    host.onProgress = [&] {
        totals.push_back(splash.lblTotal.Caption);
        if (splash.lblPromptCount.Caption == " 2" && splash.cmdCancel.Enabled)
            splash.cmdCancel_Click();
    };
    form->cmdCreatePrompts_Click();

    EXPECT_EQ(totals, (std::vector<std::string>{"of 4", "of 4", "of 4"}));
    EXPECT_EQ(splash.prgPrompts.Max, 4);
    EXPECT_EQ(readFile(work.file("c.wav")), "old c");
    EXPECT_FALSE(fs::exists(work.path() / "d.wav"));
    const std::string log = csvLog();
    EXPECT_NE(log.find("(error) Stopped at row 3\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("d.wav"), std::string::npos) << log;
    EXPECT_EQ(
        host.messageTexts(),
        (std::vector<std::string>{"Stopped.  3 rows processed,  2 of them were good.", kDone}));
    EXPECT_FALSE(platform::stopRequested()) << "a Cancel holds for its own run only";
    EXPECT_EQ(decodeTty(work.file("a.wav")), "A");
    EXPECT_EQ(decodeTty(work.file("b.wav")), "B");

    // The next run builds every row.
    host.onProgress = nullptr;
    host.messages.clear();
    ScopedEnv fast("SEGJOIN_STANDIN_SLOW", "");
    form->cmdCreatePrompts_Click();
    EXPECT_EQ(host.messageTexts(),
              (std::vector<std::string>{"Done.  4 rows processed,  4 of them were good.", kDone}));
    EXPECT_EQ(decodeTty(work.file("d.wav")), "D");
}

TEST_F(CsvImportTest, withoutAFileNothingRunsAndNoLogIsTouched) {
    writeFile(program.file("CSVPromptConstruction.log"), "earlier");
    form->cmdCreatePrompts_Click();
    EXPECT_EQ(host.messageTexts(),
              std::vector<std::string>{
                  "You must first select a text file to read the CSV information from"});
    EXPECT_EQ(csvLog(), "earlier");
}

TEST_F(CsvImportTest, headerOnlyFileReportsNoRows) {
    choose("FILE, TEXT\r\n");
    splash.lblPromptCount.Caption = " 7";
    form->cmdCreatePrompts_Click();
    EXPECT_EQ(host.messageTexts(),
              (std::vector<std::string>{"Done.  0 rows processed,  0 of them were good.", kDone}));
    EXPECT_EQ(splash.lblPromptCount.Caption, " 7"); // a run without rows leaves the count
    EXPECT_EQ(csvLog(), "");
}

TEST_F(CsvImportTest, emptyTextCountsAsGoodAndAFailedConstructionDoesNot) {
    fs::remove(program.path() / "h.wav"); // every text with an H fails in segjoin
    choose("FILE, TEXT\r\nhi.wav, Hi\r\nok.wav, OK\r\nempty.wav,\r\n");
    form->cmdCreatePrompts_Click();
    const auto texts = host.messageTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "You must first enter some text to convert into TTY/TDD WAV format.");
    EXPECT_EQ(texts[1], "Done.  3 rows processed,  2 of them were good.");
    EXPECT_NE(csvLog().find("    (error):1002 (segjoin could not build " + work.file("hi.wav") +
                            ": unable to open file: h.wav) in procedure "
                            "cmdConstructWavFromString_Click of Form frmMain\r\n"),
              std::string::npos)
        << csvLog();
    EXPECT_EQ(form->lastRun().built, 1);
    EXPECT_EQ(form->lastRun().failed, 1);
    EXPECT_TRUE(fs::exists(work.path() / "ok.wav"));
}

// A prompt's run goes on while the next row is prepared: the log still reads row by row, with
// each failure between its own row's lines.
TEST_F(CsvImportTest, failedRunsAreLoggedInTheirOwnRowsPlace) {
    fs::remove(program.path() / "h.wav"); // every text with an H fails in segjoin
    choose("FILE, TEXT\r\nhi.wav, Hi\r\nok.wav, OK\r\nbad\r\nho.wav, Ho\r\nyes.wav, Yes\r\n");
    form->cmdCreatePrompts_Click();
    auto failedRow = [&](const std::string& row, const std::string& file,
                         const std::string& upper) {
        return row + "\r\n    File path=" + work.file(file) + "\r\n    Original String=" + upper +
               "\r\n    (error):1002 (segjoin could not build " + work.file(file) +
               ": unable to open file: h.wav) in procedure cmdConstructWavFromString_Click of Form "
               "frmMain\r\n    New Text=" +
               upper + "\r\n    \r\n";
    };
    EXPECT_EQ(csvLog(),
              failedRow("hi.wav, Hi", "hi.wav", "HI") + builtRow("ok.wav, OK", "ok.wav", "OK") +
                  "bad\r\n(error) Invalid row\r\n\r\n" + failedRow("ho.wav, Ho", "ho.wav", "HO") +
                  builtRow("yes.wav, Yes", "yes.wav", "YES"));
    EXPECT_EQ(host.messageTexts(),
              (std::vector<std::string>{"Done.  5 rows processed,  2 of them were good.", kDone}));
    EXPECT_EQ(form->lastRun().failed, 2);
    EXPECT_EQ(form->lastRun().built, 2);
    EXPECT_TRUE(fs::exists(work.path() / "yes.wav"));
}

// A later row that names the same file through another folder path replaces what the earlier
// row wrote: it waits for the earlier row's run, which the stand-in segjoin holds back.
TEST_F(CsvImportTest, aLaterRowForTheSameFileWins) {
    useStandInSegjoin();
    fs::create_directory_symlink(work.path(), work.path() / "link");
    const std::string held = work.file("held");
    ScopedEnv slow("SEGJOIN_STANDIN_SLOW", work.file("same.wav").c_str());
    ScopedEnv mark("SEGJOIN_STANDIN_MARK", held.c_str());
    choose("FILE, TEXT\r\nsame.wav, Slow\r\nlink/same.wav, Short\r\nref.wav, Short\r\n");
    form->cmdCreatePrompts_Click();
    ASSERT_TRUE(fs::exists(held)) << "the stand-in did not hold the first run back";
    EXPECT_EQ(form->lastRun().built, 3);
    EXPECT_TRUE(readFile(work.file("same.wav")) == readFile(work.file("ref.wav")))
        << "same.wav does not hold the later row's prompt";
}

// Names are exact: a row for a name in another letter case makes its own file beside the
// other, and the log says that the folder holds both (a voice service may play either).
TEST_F(CsvImportTest, aFileBesideACaseVariantIsItsOwnAndTheLogSaysSo) {
    writeFile(work.file("Greeting.wav"), "the recording");
    choose("FILE, TEXT\r\ngreeting.wav, HI\r\nother.wav, HI\r\nOTHER.WAV, HI\r\n");
    form->cmdCreatePrompts_Click();
    EXPECT_EQ(form->lastRun().built, 3);
    EXPECT_EQ(readFile(work.file("Greeting.wav")), "the recording");
    EXPECT_TRUE(fs::exists(work.file("greeting.wav")));
    const std::string log = csvLog();
    EXPECT_NE(log.find("(warning) " + work.file("greeting.wav") +
                       ": its folder also holds Greeting.wav, a name that differs only in letter "
                       "case"),
              std::string::npos)
        << log;
    // A variant made by an earlier row of the batch counts too.
    EXPECT_NE(log.find("(warning) " + work.file("OTHER.WAV") + ": its folder also holds other.wav"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("(warning) " + work.file("other.wav")), std::string::npos) << log;
}

// A log that stops taking lines part-way: the run still going is awaited and its row counted,
// and the failure is Create Prompts' error, naming the log and what the system said.
TEST_F(CsvImportTest, aLogWriteThatFailsEndsTheRowsButEveryStartedRowIsCounted) {
    useStandInSegjoin(); // segjoin's own files are not held to the limit below
    choose("FILE, TEXT\r\na.wav, A\r\nb.wav, B\r\nc.wav, C\r\n");
    // Row a's lines and b's row line fit; b's next line is written once a's run is reaped,
    // after b's run has started.
    const std::string fits = builtRow("a.wav, A", "a.wav", "A") + "b.wav, B\r\n";
    {
        FileSizeLimit limit(fits.size());
        if (!limit.active())
            GTEST_SKIP() << "cannot limit the file size of this process";
        form->cmdCreatePrompts_Click();
    }
    EXPECT_EQ(csvLog(), fits);
    EXPECT_EQ(host.messageTexts(),
              (std::vector<std::string>{"Error in cmdCreatePrompts:Path/File access error: " +
                                            program.file("CSVPromptConstruction.log") +
                                            " (File too large)",
                                        kDone}));
    const frmImportFromCSV::Run& run = form->lastRun();
    EXPECT_FALSE(run.completed);
    EXPECT_EQ(run.rows, 2);
    EXPECT_EQ(run.good, 2);
    EXPECT_EQ(run.built, 2);
    EXPECT_EQ(splash.lblPromptCount.Caption, " 2");
    // b's run ran to its end: its prompt is as long as a's.
    EXPECT_EQ(readWav(work.file("b.wav")).samples.size(),
              readWav(work.file("a.wav")).samples.size());
    EXPECT_FALSE(fs::exists(work.path() / "c.wav"));
    EXPECT_FALSE(main->bBatchMode());
    EXPECT_EQ(batch::nBatchLogFile, nullptr);
}

TEST_F(CsvImportTest, moreRowsThanA16BitCounterHoldsRunToTheirSummary) {
    std::string rows = "FILE, TEXT\r\n";
    for (int i = 0; i < 33000; ++i)
        rows += "\r\n";
    choose(rows);
    form->cmdCreatePrompts_Click();
    EXPECT_EQ(
        host.messageTexts(),
        (std::vector<std::string>{"Done.  33000 rows processed,  0 of them were good.", kDone}));
    EXPECT_FALSE(main->bBatchMode());
}

TEST_F(CsvImportTest, aReadOnlyLogIsReportedAndTheRunGoesOn) {
    const std::string logPath = program.file("CSVPromptConstruction.log");
    writeFile(logPath, "kept");
    ::chmod(logPath.c_str(), 0444);
    choose("FILE, TEXT\r\na.wav, A\r\n");
    form->cmdCreatePrompts_Click();
    // The rows stop at the first log line; the handler still closes and hides, and offers no
    // log: the one there is an older run's.
    EXPECT_EQ(
        host.messageTexts(),
        (std::vector<std::string>{"Error in cmdCreatePrompts:Path/File access error: " + logPath}));
    EXPECT_EQ(csvLog(), "kept");
    EXPECT_FALSE(main->bBatchMode());
    EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(host.formsHidden, std::vector<std::string>{"frmSplashScreen"});
}

TEST_F(CsvImportTest, relativeFilesBelongToTheCsvFilesFolder) {
    fs::create_directory(work.path() / "out");
    choose("FILE, TEXT\r\nout/a.wav, A\r\n");
    ::chdir(program.path().c_str());
    form->cmdCreatePrompts_Click();
    EXPECT_TRUE(fs::exists(work.path() / "out" / "a.wav"));
    EXPECT_FALSE(fs::exists(program.path() / "out"));
}

TEST_F(CsvImportTest, legalFileNameProbeLeavesNothingBehind) {
    const std::string existing = work.file("existing.wav");
    writeFile(existing, "keep me");
    EXPECT_TRUE(form->bIsLegalFileName(existing));
    EXPECT_EQ(readFile(existing), "keep me");

    EXPECT_TRUE(form->bIsLegalFileName(work.file("new.wav")));
    EXPECT_FALSE(fs::exists(work.path() / "new.wav"));

    EXPECT_FALSE(form->bIsLegalFileName(work.file("no/such/folder.wav")));
    EXPECT_FALSE(form->bIsLegalFileName(""));
    EXPECT_FALSE(form->bIsLegalFileName(work.path().string()));

    // A link that points elsewhere is not followed: its target is never created.
    fs::create_symlink(work.file("target.wav"), work.path() / "link.wav");
    EXPECT_TRUE(form->bIsLegalFileName(work.file("link.wav")));
    EXPECT_FALSE(fs::exists(work.path() / "target.wav"));
}

TEST_F(CsvImportTest, exitForgetsTheFileAndBatchModeIsOffForTheWindow) {
    choose("FILE, TEXT\r\na.wav, A\r\n");
    form->cmdCreatePrompts_Click();
    form->cmdExit_Click();
    EXPECT_EQ(host.formsClosed, std::vector<std::string>{"frmImportFromCSV"});
    main->cmdImportPromptsFromCSV_Click();
    EXPECT_TRUE(form->txtCSVPath.Text.empty());

    // A construction from the main window clears its box and copies to the clipboard again.
    host.messages.clear();
    main->txtDiag.Text = "old";
    main->txtOutputFileName.Text = work.file("window.wav");
    main->txtInputText.Text = "B";
    main->cmdConstructWavFromString_Click();
    EXPECT_EQ(main->txtDiag.Text.rfind("File path=", 0), 0u);
    EXPECT_EQ(host.clipboardWaves.size(), 1u);
    EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Done."});
}

} // namespace

namespace {

// Rows naming a pipe, a program file, the CSV file itself or a name with a control character
// are invalid file names, logged as such; nothing of them is touched, and the run reads the
// bytes Browse read even when the file has changed since.
TEST_F(CsvImportTest, rowsNamingFilesThatMayNotBeWrittenAreInvalidFileNames) {
    ASSERT_EQ(::mkfifo(work.file("pipe.wav").c_str(), 0600), 0);
    const std::string rows = "FILE, TEXT\r\npipe.wav, A\r\n" + program.file("LTRS.wav") +
                             ", A\r\nPrompts.CSV, A\r\nbell\a.wav, A\r\n";
    const std::string csv = choose(rows);
    writeFile(csv, "FILE, TEXT\r\nother.wav, CHANGED\r\n");
    const std::string ltrs = readFile(program.file("LTRS.wav"));
    form->cmdCreatePrompts_Click();
    EXPECT_EQ(csvLog(), "pipe.wav, A\r\n(error) Invalid File name\r\n\r\n" +
                            program.file("LTRS.wav") +
                            ", A\r\n(error) Invalid File name\r\n\r\n"
                            "Prompts.CSV, A\r\n(error) Invalid File name\r\n\r\n"
                            "bell\a.wav, A\r\n(error) Invalid File name\r\n\r\n");
    EXPECT_EQ(form->lastRun().invalid, 4);
    EXPECT_EQ(readFile(program.file("LTRS.wav")), ltrs);
    EXPECT_FALSE(fs::exists(work.file("other.wav")));
    EXPECT_FALSE(fs::exists(work.file("bell\a.wav")));
    struct stat st;
    ASSERT_EQ(::lstat(work.file("pipe.wav").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace

namespace {

// After a batch the main window still holds its last row's text and file; a window build over
// a file the batch wrote asks first.
class ReplaceAfterBatchTest : public CsvImportTest {
  protected:
    void runBatch(const std::string& rows) {
        choose("FILE, TEXT\r\n" + rows);
        form->cmdCreatePrompts_Click();
        host.messages.clear();
    }
    // A window build of "OK" to the file; the host answers its question, if any, as given.
    void buildInWindow(const std::string& file, bool yes = false) {
        host.yesNoAnswers = {yes};
        main->txtOutputFileName.Text = file;
        main->txtInputText.Text = "OK";
        main->cmdConstructWavFromString_Click();
    }
    static std::vector<std::string> question(const std::string& file) {
        return {"Replace " + file + "?"};
    }
};

struct ReplaceCase {
    const char* name;
    const char* file; // in the work folder
    bool asks;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.file;
}

class ReplaceAfterBatchCaseTest : public ReplaceAfterBatchTest,
                                  public ::testing::WithParamInterface<ReplaceCase> {};

// Two batches: the first with a row whose build fails (every text with an H fails in segjoin)
// over an older file, the second writing the last row's file.
TEST_P(ReplaceAfterBatchCaseTest, onlyABuildOverAFileABatchWroteAsks) {
    fs::create_directory_symlink(work.path(), work.path() / "link");
    writeFile(work.file("hi.wav"), "old hi");
    writeFile(work.file("other.wav"), "other");
    fs::remove(program.path() / "h.wav");
    runBatch("hi.wav, Hi\r\na.wav, A\r\n");
    runBatch("b.wav, B\r\n");
    ASSERT_EQ(readFile(work.file("hi.wav")), "old hi");
    ASSERT_EQ(main->txtOutputFileName.Text, work.file("b.wav"));

    const std::string file = work.file(GetParam().file);
    std::error_code ec;
    const std::string before = fs::exists(file, ec) ? readFile(file) : std::string();
    main->txtDiag.Text = "earlier lines";
    host.busyChanges.clear();
    buildInWindow(file); // answered No

    if (GetParam().asks) {
        EXPECT_EQ(host.messageTexts(), question(file));
        EXPECT_EQ(host.messages[0].buttons, forms::MsgButtons::YesNo);
        EXPECT_EQ(host.messages[0].title, "Velloran");
        // No: nothing built, nothing else touched.
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(main->txtDiag.Text, "earlier lines");
        EXPECT_TRUE(host.clipboardWaves.empty());
        EXPECT_EQ(host.clipboardClears, 0);
        EXPECT_TRUE(host.busyChanges.empty());
        EXPECT_FALSE(main->lastOutcome().built);
    } else {
        EXPECT_EQ(host.messageTexts(), std::vector<std::string>{"Done."});
        EXPECT_EQ(decodeTty(file), "OK");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReplaceAfterBatchCaseTest,
                         ::testing::Values(ReplaceCase{"lastRowsFile", "b.wav", true},
                                           ReplaceCase{"earlierBatchsFile", "a.wav", true},
                                           ReplaceCase{"sameFileThroughALinkedFolder", "link/b.wav",
                                                       true},
                                           ReplaceCase{"sameFileWithADotFolder", "./b.wav", true},
                                           ReplaceCase{"fileOfAFailedRow", "hi.wav", false},
                                           ReplaceCase{"fileNoBatchWrote", "other.wav", false},
                                           ReplaceCase{"newFile", "new.wav", false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ReplaceAfterBatchTest, yesBuildsAndNoBuildAsksAgainUntilTheNextBatch) {
    runBatch("a.wav, A\r\nb.wav, B\r\n");
    const std::string b = main->txtOutputFileName.Text;
    buildInWindow(b, false);
    buildInWindow(b, true);
    EXPECT_EQ(host.messageTexts(),
              (std::vector<std::string>{"Replace " + b + "?", "Replace " + b + "?", "Done."}));
    EXPECT_EQ(decodeTty(b), "OK");
    EXPECT_EQ(host.clipboardWaves.size(), 1u);

    // One Yes covers every file of the batch.
    host.messages.clear();
    buildInWindow(b);
    buildInWindow(work.file("a.wav"));
    EXPECT_EQ(host.messageTexts(), (std::vector<std::string>{"Done.", "Done."}));
    EXPECT_EQ(decodeTty(work.file("a.wav")), "OK");

    // A later batch's files ask again.
    runBatch("c.wav, C\r\n");
    buildInWindow(work.file("c.wav"));
    buildInWindow(work.file("a.wav"));
    EXPECT_EQ(host.messageTexts(),
              (std::vector<std::string>{"Replace " + work.file("c.wav") + "?", "Done."}));
    EXPECT_EQ(decodeTty(work.file("c.wav")), "C");
}

TEST_F(ReplaceAfterBatchTest, withoutABatchNoBuildAsks) {
    writeFile(work.file("b.wav"), "old");
    buildInWindow(work.file("b.wav"));
    buildInWindow(work.file("b.wav"));
    EXPECT_EQ(host.messageTexts(), (std::vector<std::string>{"Done.", "Done."}));
    EXPECT_EQ(decodeTty(work.file("b.wav")), "OK");
}

} // namespace
