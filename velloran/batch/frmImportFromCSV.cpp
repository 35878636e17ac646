#include "frmImportFromCSV.h"

#include "BatchMode.h"
#include "BatchState.h"
#include "FileBytes.h"
#include "Interrupt.h"
#include "Module1.h"
#include "OutputFolders.h"
#include "OutputGuard.h"
#include "ProgramFolder.h"
#include "Step.h"
#include "Text.h"
#include "TextFile.h"
#include "UniqueFd.h"
#include "WorkingFolderLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace batch {
namespace {

// A relative FILE belongs to the folder of the CSV file that names it, so that the probe and
// the construction (which works in the program folder) mean the same file.
std::string resolveAgainst(const std::string& file, const std::string& csvPath) {
    std::filesystem::path p(file);
    if (file.empty() || p.is_absolute())
        return file;
    return (std::filesystem::absolute(csvPath).parent_path() / p).lexically_normal().string();
}

// The rows after the header, each one counted as the run counts it.
long RowCount(platform::TextFileReader file) {
    long rows = -1;
    while (!file.atEnd()) {
        file.readLine();
        ++rows;
    }
    return std::max(rows, 0L);
}

} // namespace

std::optional<CsvRow> ParseCSVRow(const std::string& row, const std::string& csvPath,
                                  const Module1::DiagSink& diag) {
    const std::vector<std::string> tokens = Module1::GetTokens(row, ",", true, diag);
    if (tokens.size() != 2)
        return std::nullopt;
    return CsvRow{resolveAgainst(tokens[0], csvPath), tokens[1]};
}

frmImportFromCSV::frmImportFromCSV(forms::Host& host, construction::frmMain& main,
                                   frmSplashScreen& splash)
    : host_(host), main_(main), splash_(splash) {
    Caption = text::kCsvCaption;
    Frame1.Caption = "Select CSV file that contains prompt name and prompt text data";
    cmdBrowse.Caption = "Browse...";
    cmdCreatePrompts.Caption = "Create Prompts";
    cmdExit.Caption = "Exit";
}

bool frmImportFromCSV::Load() {
    txtCSVPath.Text.clear();
    return true;
}

void frmImportFromCSV::cmdBrowse_Click() {
    const std::string remembered = txtCSVPath.Text;
    try {
        forms::FileDialogOptions options;
        options.title = text::kCsvBrowseTitle;
        options.initialFolder = platform::homeFolder();
        options.defaultExtension = ".TXT";
        std::optional<std::string> chosen = host_.openFileDialog(options);
        if (!chosen)
            throw platform::makeError(platform::err::FileNotFound); // Cancel
        TakeCsvFile(*chosen, platform::readFileBytes(*chosen));
    } catch (const std::exception&) {
        txtCSVPath.Text = remembered;
    }
}

bool frmImportFromCSV::TakeCsvFile(const std::string& path, const std::string& bytes) {
    if (bytes.empty())
        return false;
    platform::TextFileReader file = platform::TextFileReader::fromBytes(bytes);
    if (!platform::equalsNoCase(file.readLine(), text::kCsvHeader)) {
        host_.messageBox(text::kCsvBadHeader);
        return false;
    }
    txtCSVPath.Text =
        path == "-" ? path : std::filesystem::absolute(path).lexically_normal().string();
    csvBytes_ = bytes;
    csvBytesPath_ = txtCSVPath.Text;
    return true;
}

void frmImportFromCSV::cmdCreatePrompts_Click() {
    if (txtCSVPath.Text.empty()) {
        host_.messageBox(text::kCsvNoFile);
        return;
    }
    auto step = [this](auto&& work) { CreatePromptsStep(host_, work); };
    run_ = {};
    // The whole batch is one construction for any other process sharing the folder.
    std::optional<platform::WorkingFolderLock> lock;
    lock.emplace(waitingInProgressWindow(host_, splash_, *this));
    splash_.lblWaiting.Caption.clear();
    // The run reads the file it started with, whatever happens to the box meanwhile.
    const std::string csvPath = txtCSVPath.Text;
    step([&] { OpenBatchLog(text::kCsvLog); });
    step([&] { host_.setBusy(true); });
    step([&] { ShowProgressWindow(host_, splash_, *this); });
    // The bytes Browse read; a path it did not read (set some other way) is read now, once.
    step([&] {
        ImportCSVRows(csvPath,
                      csvPath == csvBytesPath_ ? csvBytes_ : platform::readFileBytes(csvPath));
    });
    // The summary, like the offer after it, comes once the log is closed and the folder free.
    EndBatchWork(host_, lock);
    // A stopped run says so: "Done." would claim every row was processed.
    if (run_.completed)
        host_.messageBox(
            std::string(platform::stopRequested() ? "Stopped. " : "Done. ") +
            platform::withSignBlank(static_cast<long>(run_.rows)) + " rows processed, " +
            platform::withSignBlank(static_cast<long>(run_.good)) + " of them were good.");
    EndBatchRun(host_, splash_, lock);
}

void frmImportFromCSV::ImportCSVRows(const std::string& path, const std::string& bytes) {
    run_ = {};
    runFiles_.clear();
    if (path != "-")
        runFiles_.push_back(path);
    runFiles_.push_back(BatchLogPath(text::kCsvLog));
    // A prompt's last segjoin run goes on while the next row is read and its prompt prepared;
    // rows are counted, and their log lines written, in their own order all the same.
    BatchMode batch(main_, BatchMode::Runs::Overlapped);
    OutputFolders folders;
    // The first row that a stop request ended: its run was going, so rows after it may have
    // been read, but it is where the batch stopped.
    long long stoppedAt = 0;
    auto countRow = [this, &stoppedAt](PromptResult result) {
        if (result == PromptResult::Failed && stoppedAt == 0 && platform::stopRequested())
            stoppedAt = run_.rows + 1;
        // A construction that failed is not a good row; its log lines say why.
        if (result == PromptResult::Failed)
            ++run_.failed;
        else
            ++run_.good;
        if (result == PromptResult::Built)
            ++run_.built;
        ++run_.rows;
        UpdateProgressCount(host_, splash_, static_cast<long>(run_.rows));
    };
    // Rows whose run is still going come first; `keep` of them may go on running.
    auto finishRuns = [&](size_t keep) {
        while (batch.runsGoing() > keep)
            batch.finishOldest(countRow);
    };
    auto countInvalid = [&](const char* why) {
        finishRuns(0);
        ++run_.invalid;
        batch.writeLine(why);
        batch.writeLine("");
        ++run_.rows;
        UpdateProgressCount(host_, splash_, static_cast<long>(run_.rows));
    };
    try {
        platform::TextFileReader file = platform::TextFileReader::fromBytes(bytes);
        SetProgressTotal(splash_, RowCount(file));
        file.readLine(); // the header
        // A stop request ends the rows between two of them; the row being built when it came
        // is rolled back by its construction.
        while (!file.atEnd() && !platform::stopRequested()) {
            const std::string row = file.readLine();
            batch.writeLine(row);
            const std::optional<CsvRow> fields =
                ParseCSVRow(row, path, [this](const std::string& line) { main_.DiagOutput(line); });
            if (!fields) {
                countInvalid(text::kInvalidRow);
                continue;
            }
            const std::string& output = fields->file;
            // The file a run still writes is neither probed nor written again until it is done.
            if (batch.isWriting(output))
                finishRuns(0);
            if (!bIsLegalFileName(output)) {
                countInvalid(text::kInvalidFileName);
                continue;
            }
            if (const std::string note = folders.notePrompt(output); !note.empty())
                batch.writeLine(note);
            // The previous row's run is awaited only once this row's has started.
            if (const std::optional<PromptResult> result = batch.build(output, fields->text)) {
                finishRuns(0);
                countRow(*result);
            } else {
                finishRuns(1);
            }
        }
        finishRuns(0);
        if (platform::stopRequested())
            batch.writeLine(StopLogLine("row", stoppedAt ? stoppedAt : run_.rows + 1));
        run_.completed = true;
    } catch (const std::exception&) {
        // The row processing ends here, without its summary; the log keeps what was written so
        // far. No run is left going, and each one's row counts.
        batch.finishAllUnlogged(countRow);
        // A failure while the log is open is Create Prompts' to report. Without a log the rows
        // never started: the log's own failure was reported when it could not be opened.
        if (nBatchLogFile && nBatchLogFile->isOpen())
            throw;
    }
}

bool frmImportFromCSV::bIsLegalFileName(const std::string& name) {
    if (name.empty() || construction::outputRefusal(name, runFiles_))
        return false;
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0)
        return true; // a regular file, or a link to one or to nothing
    // Exclusive and without following a link: the probe can only ever make a new file, and
    // only a file it made itself is deleted again.
    platform::UniqueFd probe(
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!probe)
        return errno == EEXIST;
    probe.reset();
    ::unlink(name.c_str());
    return true;
}

void frmImportFromCSV::cmdExit_Click() {
    Form_Unload();
    host_.closeForm(*this);
}

void frmImportFromCSV::Form_Unload() {
    Loaded = false;
    txtCSVPath.Text.clear();
    csvBytes_.clear();
    csvBytesPath_.clear();
}

} // namespace batch
