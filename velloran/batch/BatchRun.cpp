#include "BatchRun.h"

#include "BatchState.h"
#include "Errors.h"
#include "ProgramFolder.h"
#include "Text.h"
#include "Viewer.h"

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace batch {

BatchLog* nBatchLogFile = nullptr;

namespace {

std::unique_ptr<BatchLog>& batchLog() {
    static std::unique_ptr<BatchLog> log;
    return log;
}

// A file whose write permission is off counts as read-only, for root as for anyone.
bool isReadOnlyFile(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

} // namespace

std::string BatchLogPath(const std::string& logName) {
    return platform::programFolder() + "/" + logName;
}

void OpenBatchLog(const std::string& logName) {
    const std::string path = BatchLogPath(logName);
    CloseBatchLog();
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (isReadOnlyFile(path))
            throw platform::makeError(platform::err::PathFileAccessError);
        if (::unlink(path.c_str()) != 0)
            throw platform::errorFromErrno(errno);
    }
    batchLog() = std::make_unique<BatchLog>(path);
    nBatchLogFile = batchLog().get();
}

void WriteLogLine(const std::string& text) {
    if (!nBatchLogFile)
        throw platform::makeError(platform::err::BadFileNameOrNumber);
    nBatchLogFile->writeLine(text);
}

void CloseBatchLog() {
    nBatchLogFile = nullptr;
    if (auto log = std::move(batchLog()))
        log->close();
}

void ShowProgressWindow(forms::Host& host, frmSplashScreen& splash, forms::Form& owner) {
    host.placeForm(splash, owner, 1500, 2000);
    host.showForm(splash, false);
}

void UpdateProgressCount(forms::Host& host, frmSplashScreen& splash, long count) {
    splash.lblPromptCount.Caption = platform::withSignBlank(count);
    host.progress(text::kCountCaption + std::to_string(count));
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

PromptResult ResultOf(const construction::frmMain::Outcome& outcome) {
    if (outcome.failed)
        return PromptResult::Failed;
    if (outcome.skipped)
        return PromptResult::Skipped;
    return outcome.built ? PromptResult::Built : PromptResult::NotBuilt;
}

void CompletionOffer(forms::Host& host, const std::string& logName) {
    if (host.messageBox(text::kViewLogQuestion, forms::MsgButtons::YesNo, text::kViewLogTitle) ==
        forms::MsgResult::Yes)
        platform::openInViewer(host, BatchLogPath(logName));
}

void EndBatchWork(forms::Host& host, std::optional<platform::WorkingFolderLock>& lock) {
    if (nBatchLogFile)
        CreatePromptsStep(host, [] { CloseBatchLog(); });
    lock.reset();
}

void EndBatchRun(forms::Host& host, frmSplashScreen& splash, const std::string& logName,
                 std::optional<platform::WorkingFolderLock>& lock) {
    EndBatchWork(host, lock);
    CreatePromptsStep(host, [&] { host.setBusy(false); });
    CreatePromptsStep(host, [&] { HideProgressWindow(host, splash); });
    CreatePromptsStep(host, [&] { CompletionOffer(host, logName); });
}

} // namespace batch
