// The CSV prompt import: builds one prompt for every row "FILE, TEXT" of a comma-separated
// file through the main window's construction, in batch mode, with a log of every row.
#pragma once

#include "BatchRun.h"
#include "Controls.h"
#include "Host.h"
#include "Module1.h"
#include "frmMain.h"
#include "frmSplashScreen.h"

#include <optional>
#include <string>

namespace batch {

// One data row of a CSV file: the prompt's output file (a relative name belongs to the CSV
// file's folder) and its text.
struct CsvRow {
    std::string file;
    std::string text;
};

// Splits a data row as the import does; nothing when it does not give exactly two fields.
// GetTokens' failure lines go to diag.
std::optional<CsvRow> ParseCSVRow(const std::string& row, const std::string& csvPath,
                                  const Module1::DiagSink& diag = nullptr);

class frmImportFromCSV : public forms::Form {
  public:
    frmImportFromCSV(forms::Host& host, construction::frmMain& main, frmSplashScreen& splash);
    const char* formName() const override { return "frmImportFromCSV"; }
    std::vector<forms::Control*> controls() override {
        return {&Frame1, &txtCSVPath, &cmdBrowse, &cmdCreatePrompts, &cmdExit};
    }
    bool Load() override;

    std::string Caption;
    forms::Frame Frame1;
    forms::TextBox txtCSVPath; // set by Browse only
    forms::CommandButton cmdBrowse;
    forms::CommandButton cmdCreatePrompts;
    forms::CommandButton cmdExit;

    void cmdBrowse_Click();
    // Takes a chosen file's bytes as Browse does, read once: kept for Create Prompts when the
    // first line is the header (the box then shows the path), else the header message is shown
    // and the box keeps what it had. An empty file is not taken, silently. Returns whether the
    // file was taken.
    bool TakeCsvFile(const std::string& path, const std::string& bytes);
    void cmdCreatePrompts_Click();
    void cmdExit_Click();
    // The window was closed: it forgets the chosen file.
    void Form_Unload();

    // Builds every row's prompt of the CSV file's bytes into the open log; the summary box is
    // Create Prompts' own. Relative names belong to the folder of path.
    void ImportCSVRows(const std::string& path, const std::string& bytes);
    // True when a file of that name exists or can be created and may be written: no control
    // character, not one of the program's own files, not the CSV file or the log, a regular
    // file if it exists. The probe leaves nothing behind and never follows a symbolic link.
    bool bIsLegalFileName(const std::string& name);

    // What the last run did, row by row.
    struct Run {
        bool completed = false; // the rows were read to the end of the file
        long long rows = 0;     // data rows read
        long long good = 0;     // rows whose construction did not fail
        long long built = 0;    // rows whose WAV file was written
        long long failed = 0;   // rows whose construction failed
        long long invalid = 0;  // invalid rows and invalid file names
    };
    const Run& lastRun() const { return run_; }

  private:
    forms::Host& host_;
    construction::frmMain& main_;
    frmSplashScreen& splash_;
    Run run_;
    // The bytes Browse read, and the path they were read from; the run reads them, not the
    // file again (which may be a pipe).
    std::string csvBytes_;
    std::string csvBytesPath_;
    // The files a row may not name besides the program's own: the CSV file and the log.
    std::vector<std::string> runFiles_;
};

namespace text {
constexpr const char* kCsvHeader = "FILE, TEXT";
constexpr const char* kCsvCaption = "Import From CSV";
constexpr const char* kCsvBrowseTitle = "Select comma seperated text file for input";
constexpr const char* kCsvBadHeader =
    "The file selected does not have a first line consisting of 'FILE, TEXT' and is not "
    "considered valid.  Please review the help file for more details.";
constexpr const char* kCsvNoFile =
    "You must first select a text file to read the CSV information from";
constexpr const char* kInvalidFileName = "(error) Invalid File name";
constexpr const char* kInvalidRow = "(error) Invalid row";
} // namespace text

} // namespace batch
