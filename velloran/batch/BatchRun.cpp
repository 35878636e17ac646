/*
 * Keeps the batch log for the whole process and carries both importers through the shared stages
 * of a run. The state is the open log, with its owner and a plain pointer to it, and the path of
 * the last log created, which outlives the close so that the closing offer can still find it. A
 * run opens the log, writes lines and counts prompts, then ends through EndBatchRun, which closes
 * the log before it asks any question.
 */
#include "BatchRun.h"

#include "BatchState.h"
#include "Errors.h"
#include "Interrupt.h"
#include "OpenInViewer.h"
#include "Text.h"
#include "WorkingFolder.h"

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace batch {

BatchLog* nBatchLogFile = nullptr;

namespace {

// Owns the log that nBatchLogFile points to. The two are set and cleared together, the plain
// pointer being nulled before the object goes.
std::unique_ptr<BatchLog>& batchLog() {
    static std::unique_ptr<BatchLog> log;
    return log;
}

// A file whose write permission is off counts as read-only, for root as for anyone.
bool isReadOnlyFile(const std::string& path) {
    struct stat st;
    // lstat looks at a symbolic link itself, so a link is not a regular file here and does not
    // count as read-only. Mode 0444 has no write bit and counts; 0464 has the group's and does
    // not.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

// The log the last batch of this process created; empty when it could not create one.
std::string& createdLog() {
    static std::string path;
    return path;
}

} // namespace

std::string BatchLogPath(const std::string& logName) {
    return platform::workingFolder() + "/" + logName;
}

void OpenBatchLog(const std::string& logName) {
    CloseBatchLog();
    // Forgotten before the delete and the create, either of which may throw, so that a failed open
    // leaves no older path for CompletionOffer.
    createdLog().clear();
    const std::string path = BatchLogPath(logName);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        // unlink asks for write permission on the folder, not on the file, so without this test a
        // read-only log would be deleted.
        if (isReadOnlyFile(path))
            throw platform::errorAt(platform::makeError(platform::err::PathFileAccessError), path);
        if (::unlink(path.c_str()) != 0)
            throw platform::errorFromErrno(errno, path);
    }
    batchLog() = std::make_unique<BatchLog>(path);
    nBatchLogFile = batchLog().get();
    createdLog() = path;
}

std::string CreatedBatchLog() {
    return createdLog();
}

void WriteLogLine(const std::string& text) {
    if (!nBatchLogFile)
        throw platform::makeError(platform::err::BadFileNameOrNumber);
    nBatchLogFile->writeLine(text);
}

void CloseBatchLog() {
    nBatchLogFile = nullptr;
    // Moving the log into a local destroys it even when close throws, and a second call finds
    // nothing to close.
    if (auto log = std::move(batchLog()))
        log->close();
}

void ShowProgressWindow(forms::Host& host, frmSplashScreen& splash, forms::Form& owner) {
    host.placeForm(splash, owner, 1500, 2000);
    host.showForm(splash, false);
}

void SetProgressTotal(frmSplashScreen& splash, long total) {
    splash.lblTotal.Caption = total > 0 ? "of " + std::to_string(total) : std::string();
    splash.prgPrompts.Value = 0;
    splash.prgPrompts.Max = total;
    splash.cmdCancel.Enabled = true;
}

void UpdateProgressCount(forms::Host& host, frmSplashScreen& splash, long count) {
    splash.lblPromptCount.Caption = platform::withSignBlank(count);
    splash.prgPrompts.Value = count;
    // Max still holds the total from SetProgressTotal, so that call must come first.
    host.progressCount(text::kCountCaption, count, splash.prgPrompts.Max);
}

void HideProgressWindow(forms::Host& host, frmSplashScreen& splash) {
    host.hideForm(splash);
}

PromptResult BuildPrompt(construction::frmMain& main, const std::string& outputPath,
                         const std::string& text) {
    main.txtOutputFileName.Text = outputPath;
    main.txtInputText.Text = text;
    main.cmdConstructWavFromString_Click();
    return ResultOf(main.lastOutcome());
}

std::string StopLogLine(const char* what, long long number) {
    return "(error) " + platform::stopDescription() + " at " + what + " " + std::to_string(number);
}

PromptResult ResultOf(const construction::frmMain::Outcome& outcome) {
    // A prompt that lost characters or that a TTY misreads is not a good one.
    if (outcome.failed || outcome.misread)
        return PromptResult::Failed;
    // The tests run from worst to best: built together with misread has already given Failed, and
    // NotBuilt remains only when no flag is set.
    if (outcome.skipped)
        return PromptResult::Skipped;
    return outcome.built ? PromptResult::Built : PromptResult::NotBuilt;
}

void CompletionOffer(forms::Host& host) {
    // A log this run could not create is never offered: an older run's would be stale.
    const std::string log = CreatedBatchLog();
    if (log.empty())
        return;
    if (host.messageBox(text::kViewLogQuestion, forms::MsgButtons::YesNo, text::kViewLogTitle) ==
        forms::MsgResult::Yes)
        support::openInViewer(host, log);
}

void EndBatchWork(forms::Host& host, std::optional<platform::WorkingFolderLock>& lock) {
    if (nBatchLogFile)
        CreatePromptsStep(host, [] { CloseBatchLog(); });
    // Released after the close, so that no other process takes the folder while this one still has
    // its log open.
    lock.reset();
}

void EndBatchRun(forms::Host& host, frmSplashScreen& splash,
                 std::optional<platform::WorkingFolderLock>& lock) {
    EndBatchWork(host, lock);
    CreatePromptsStep(host, [&] { host.setBusy(false); });
    CreatePromptsStep(host, [&] { HideProgressWindow(host, splash); });
    CreatePromptsStep(host, [&] { CompletionOffer(host); });
    // A signal number of 0 marks a stop that no signal caused, which is the Cancel button's.
    if (platform::stopRequested() && platform::stopSignal() == 0)
        platform::clearStopRequest();
}

} // namespace batch
