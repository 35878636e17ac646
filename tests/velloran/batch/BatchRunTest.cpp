/*
 * Drives the functions a batch run uses for its progress window, its log and its closing question,
 * against a host that records calls instead of showing windows. The log is state shared through
 * batch::nBatchLogFile: OpenBatchLog sets it, WriteLogLine needs it open, and CloseBatchLog ends
 * it. CompletionOffer comes after the close and depends on which log the last open created.
 */
#include "BatchRun.h"
#include "BatchFixture.h"

#include <sys/stat.h>

using namespace batchtest;

namespace {

class BatchRunTest : public BatchFixture {};

TEST_F(BatchRunTest, countCarriesTheSignBlankAndKeepsItsLastValue) {
    EXPECT_EQ(splash.lblPromptCount.Caption, "0");
    EXPECT_EQ(splash.Label1.Caption, "Prompts processed:");
    batch::UpdateProgressCount(host, splash, 1);
    EXPECT_EQ(splash.lblPromptCount.Caption, " 1");
    batch::UpdateProgressCount(host, splash, 12);
    batch::HideProgressWindow(host, splash);
    // Hidden, not reset: the next run shows 12 until its own first update.
    EXPECT_EQ(splash.lblPromptCount.Caption, " 12");
    EXPECT_EQ(host.formsHidden, std::vector<std::string>{"frmSplashScreen"});
    // The reported line drops the sign blank: the caption is " 1", yet only one blank follows the
    // colon.
    EXPECT_EQ(host.progressLines,
              (std::vector<std::string>{"Prompts processed: 1", "Prompts processed: 12"}));
}

TEST_F(BatchRunTest, progressWindowIsPlacedFromItsOwnerAndShownModeless) {
    batch::ShowProgressWindow(host, splash, *main);
    ASSERT_EQ(host.placements.size(), 1u);
    EXPECT_EQ(host.placements[0].owner, "frmMain");
    EXPECT_EQ(host.placements[0].leftTwips, 1500);
    EXPECT_EQ(host.placements[0].topTwips, 2000);
    ASSERT_EQ(host.formsShown.size(), 1u);
    EXPECT_EQ(host.formsShown[0].form, &splash);
    EXPECT_FALSE(host.formsShown[0].modal);
}

TEST_F(BatchRunTest, logStartsAfreshAndRefusesAReadOnlyOldOne) {
    const std::string path = program.file("CSVPromptConstruction.log");
    writeFile(path, "old run\r\n");
    batch::OpenBatchLog("CSVPromptConstruction.log");
    batch::WriteLogLine("new run");
    batch::CloseBatchLog();
    EXPECT_EQ(readFile(path), "new run\r\n");
    EXPECT_THROW(batch::WriteLogLine("closed"), platform::RuntimeError);

    ::chmod(path.c_str(), 0444);
    try {
        batch::OpenBatchLog("CSVPromptConstruction.log");
        FAIL() << "a read-only log was replaced";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), platform::err::PathFileAccessError);
        EXPECT_EQ(e.detail(), "Path/File access error: " + path); // no system call failed
    }
    // A refused open leaves no log behind, so a later write cannot land in the older file.
    EXPECT_EQ(batch::nBatchLogFile, nullptr);
    EXPECT_EQ(readFile(path), "new run\r\n");
    // The older run's log is not this run's: it is never offered.
    EXPECT_EQ(batch::CreatedBatchLog(), "");
    batch::CompletionOffer(host);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(BatchRunTest, completionOfferStartsTheViewerOnlyOnYes) {
    // Keeps a VELLORAN_EDITOR from the caller's environment out, since xdg-open is expected below.
    ScopedEnv noEditor("VELLORAN_EDITOR", nullptr);
    batch::OpenBatchLog("VantorPromptConstruction.log");
    batch::CloseBatchLog();
    // No answer is queued, and the host's reply then counts as No: the question is asked but no
    // program starts.
    batch::CompletionOffer(host);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Done.  View log file now?");
    EXPECT_EQ(host.messages[0].title, "Construction Complete");
    EXPECT_EQ(host.messages[0].buttons, forms::MsgButtons::YesNo);
    EXPECT_TRUE(host.programsStarted.empty());

    host.yesNoAnswers = {true};
    // The log stays on offer after a No, so the same question can be asked again without opening a
    // log anew.
    batch::CompletionOffer(host);
    ASSERT_EQ(host.programsStarted.size(), 1u);
    EXPECT_EQ(host.programsStarted[0],
              (std::vector<std::string>{"xdg-open", program.file("VantorPromptConstruction.log")}));
}

} // namespace
