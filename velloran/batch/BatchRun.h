// The steps that both batch importers take: the batch log in the working folder, the progress
// window, one prompt built by the main window's construction, and the closing offer to view
// the log.
#pragma once

#include "Host.h"
#include "Step.h"
#include "WorkingFolderLock.h"
#include "frmMain.h"
#include "frmSplashScreen.h"

#include <optional>
#include <string>

namespace batch {

namespace text {
constexpr const char* kCsvLog = "CSVPromptConstruction.log";
constexpr const char* kVantorLog = "VantorPromptConstruction.log";
constexpr const char* kViewLogQuestion = "Done.  View log file now?";
constexpr const char* kViewLogTitle = "Construction Complete";
constexpr const char* kCountCaption = "Prompts processed: ";
// Both importers report a failing step of Create Prompts with this, then the description.
constexpr const char* kCreatePromptsError = "Error in cmdCreatePrompts:";
} // namespace text

// The batch log's full path: the working folder and the log's name.
std::string BatchLogPath(const std::string& logName);

// Deletes an existing log (a read-only one is refused, as an ordinary delete refuses it) and
// creates it afresh as the open batch log. Throws a RuntimeError naming the log when either
// fails.
void OpenBatchLog(const std::string& logName);
// The full path of the log that the last OpenBatchLog created; empty when it created none.
std::string CreatedBatchLog();
// Writes one line to the open batch log, which each run creates afresh; throws a RuntimeError
// when no log is open or the write fails.
void WriteLogLine(const std::string& text);
void CloseBatchLog();

// Shows the progress window over the owner: 1500 twips right of and 2000 twips below its top
// left corner, above the other windows, leaving every window enabled.
void ShowProgressWindow(forms::Host& host, frmSplashScreen& splash, forms::Form& owner);
// Starts a run of `total` prompts or rows (0 when not known): "of TOTAL" beside the count
// (which keeps the last run's number until the first prompt is counted), the bar at 0, and
// Cancel ready.
void SetProgressTotal(frmSplashScreen& splash, long total);
// Sets the count (" 12": the blank where a sign would stand) and repaints it at once.
void UpdateProgressCount(forms::Host& host, frmSplashScreen& splash, long count);
void HideProgressWindow(forms::Host& host, frmSplashScreen& splash);

// The log line that says where a stopped run stopped: "(error) Stopped by SIGTERM at row 12"
// (what: "row" or "prompt"; number: the one being built when the stop came, or the next).
std::string StopLogLine(const char* what, long long number);

// How one prompt's construction ended.
enum class PromptResult {
    Built,    // the WAV file was written
    Skipped,  // the dictionary vetoed the text
    NotBuilt, // nothing to build (an empty text)
    Failed,   // a step failed; the log says which
};

// How a construction that has ended ended.
PromptResult ResultOf(const construction::frmMain::Outcome& outcome);

// Puts the output path and the text into the main window and runs its construct command. A
// last run that the batch took over has not ended yet: see BatchMode::build.
PromptResult BuildPrompt(construction::frmMain& main, const std::string& outputPath,
                         const std::string& text);

// "Done.  View log file now?"; on Yes the viewer is started on the log. Asks nothing when the
// last batch created no log. Throws a RuntimeError when the viewer cannot be started.
void CompletionOffer(forms::Host& host);

// One step of either importer's Create Prompts: a failure is shown in a box, "Error in
// cmdCreatePrompts:" and its description (with its file and the system's reason where it has
// them), and the run goes on with its next step.
template <typename Work> void CreatePromptsStep(forms::Host& host, Work&& work) {
    platform::runStep(
        [&host](const platform::RuntimeError& e) {
            host.messageBox(text::kCreatePromptsError + e.detail());
        },
        work);
}

// The end of a batch's work, before any closing box: the log closed (one such step), then the
// folder lock released, so that no box or question holds up another process. Closing a log
// already closed, or releasing a lock already released, does nothing.
void EndBatchWork(forms::Host& host, std::optional<platform::WorkingFolderLock>& lock);

// The closing steps of Create Prompts, each one such step: the end of the batch's work, the
// busy pointer off, the progress window hidden, then the offer to view the log. A Cancel of
// this run is forgotten afterwards, so that the next run goes ahead; a signal's stop is kept.
void EndBatchRun(forms::Host& host, frmSplashScreen& splash,
                 std::optional<platform::WorkingFolderLock>& lock);

} // namespace batch
