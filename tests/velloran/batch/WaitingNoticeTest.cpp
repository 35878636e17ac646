// While another process holds the folder, a window says so in its own control: the main
// window in its diagnostic box, a batch in its progress window, the alphabet builder in its
// dialog. The line is gone once the run holds the folder.
#include "WaitingNotice.h"
#include "BatchFixture.h"
#include "WorkingFolderLock.h"
#include "frmConstructAlphabet.h"
#include "frmImportFromCSV.h"

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace batchtest {
namespace {

class WaitingNoticeTest : public BatchFixture {
  public:
    void TearDown() override {
        csvForm.reset();
        alphabetForm.reset();
        BatchFixture::TearDown();
    }
    std::unique_ptr<batch::frmImportFromCSV> csvForm;
    std::unique_ptr<alphabet::frmConstructAlphabet> alphabetForm;
};

struct Case {
    const char* name;
    // Sets the run up and returns the text of the control that shows the waiting line.
    std::function<const std::string&(WaitingNoticeTest&, construction::frmMain&, ScriptedHost&,
                                     batch::frmSplashScreen&, TempDir&)>
        prepare;
    std::function<void(WaitingNoticeTest&, construction::frmMain&)> run;
};

class WaitingNoticeCases : public WaitingNoticeTest, public ::testing::WithParamInterface<Case> {};

TEST_P(WaitingNoticeCases, theControlShowsTheWaitThenDropsIt) {
    const std::string& control = GetParam().prepare(*this, *main, host, splash, work);
    host.messages.clear();
    host.formsShown.clear();

    // Another open of the folder holds the lock, as another process would.
    testsupport::FolderLockHolder other(program.path().string());
    ASSERT_TRUE(other.take());
    std::vector<std::string> shownWhileWaiting;
    size_t shownFormsWhileWaiting = 0;
    host.onProgress = [&] {
        if (!forms::isWaitingNotice(host.progressLines.back()))
            return;
        shownWhileWaiting.push_back(control);
        shownFormsWhileWaiting = host.formsShown.size();
        if (shownWhileWaiting.size() == 2) {
            other.release();
        }
    };
    GetParam().run(*this, *main);
    other.release();

    const std::string line =
        "Waiting for another construction in " + program.path().string() + "...";
    EXPECT_EQ(shownWhileWaiting, std::vector<std::string>(2, line));
    EXPECT_EQ(control.find("Waiting for"), std::string::npos) << control;
    // The run itself went on once the folder was free.
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().text.rfind("Done.", 0), 0u) << host.messages.back().text;
    if (std::string(GetParam().name) == "batch") {
        // The progress window was up for the wait.
        ASSERT_GE(shownFormsWhileWaiting, 1u);
        EXPECT_EQ(host.formsShown[0].name, "frmSplashScreen");
    }
}

const Case kCases[] = {
    {"construction",
     [](WaitingNoticeTest&, construction::frmMain& main, ScriptedHost&, batch::frmSplashScreen&,
        TempDir& work) -> const std::string& {
         main.txtInputText.Text = "HI";
         main.txtOutputFileName.Text = work.file("hi.wav");
         main.txtDiag.Text = "the last run's lines\r\n";
         return main.txtDiag.Text;
     },
     [](WaitingNoticeTest&, construction::frmMain& main) {
         main.cmdConstructWavFromString_Click();
         EXPECT_TRUE(main.lastOutcome().built);
     }},
    {"batch",
     [](WaitingNoticeTest& t, construction::frmMain& main, ScriptedHost& host,
        batch::frmSplashScreen& splash, TempDir& work) -> const std::string& {
         t.csvForm = std::make_unique<batch::frmImportFromCSV>(host, main, splash);
         main.registerForm(*t.csvForm);
         main.cmdImportPromptsFromCSV_Click();
         main.mnuApplyTranslationTable.Checked = false;
         const std::string csv = work.file("prompts.csv");
         writeFile(csv, "FILE, TEXT\r\n" + work.file("a.wav") + ", Hi\r\n");
         host.dialogAnswers.push_back(csv);
         t.csvForm->cmdBrowse_Click();
         return splash.lblWaiting.Caption;
     },
     [](WaitingNoticeTest& t, construction::frmMain&) {
         t.csvForm->cmdCreatePrompts_Click();
         EXPECT_EQ(t.csvForm->lastRun().built, 1);
     }},
    {"alphabet",
     [](WaitingNoticeTest& t, construction::frmMain&, ScriptedHost& host, batch::frmSplashScreen&,
        TempDir&) -> const std::string& {
         t.alphabetForm = std::make_unique<alphabet::frmConstructAlphabet>(host);
         return t.alphabetForm->lblWaiting.Caption;
     },
     [](WaitingNoticeTest& t, construction::frmMain&) {
         t.alphabetForm->cmdCreateAlphabet_Click();
         EXPECT_FALSE(t.alphabetForm->lastBuildFailed());
     }},
};

INSTANTIATE_TEST_SUITE_P(Runs, WaitingNoticeCases, ::testing::ValuesIn(kCases),
                         [](const auto& run) { return std::string(run.param.name); });

} // namespace
} // namespace batchtest
