// The main window: the text, the output file, the construct command, the diagnostic output,
// and the menus that open the other tools. Plain C++; a view draws it and forwards events.
#pragma once

#include "BatchOutput.h"
#include "BatchWrittenFiles.h"
#include "Controls.h"
#include "Encoder.h"
#include "Errors.h"
#include "Host.h"
#include "ReadBack.h"
#include "Translation.h"
#include "frmConstructAlphabet.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace construction {

class frmMain : public forms::Form {
  public:
    explicit frmMain(forms::Host& host);
    const char* formName() const override { return "frmMain"; }

    // Controls.
    forms::Frame Frame1;
    forms::TextBox txtInputText;
    forms::CommandButton cmdConstructWavFromString;
    forms::Frame frameBackupGreetings;
    forms::TextBox txtOutputFileName;
    forms::CommandButton cmdBrowse;
    forms::Frame Frame2;
    forms::TextBox txtDiag;
    forms::CommandButton cmdExit;
    // "Alphabet: 45.45 baud": the installed segment set's rate, found by decoding it.
    forms::Label lblAlphabet;
    std::string Caption;

    // Menus, in menu-bar order.
    forms::MenuItem mnuFile, mnuCreateAlphabet, seperator4, mnuEditDictionary, mnuReloadDictionary,
        mnuApplyTranslationTable, mnuTtyRate, mnuTtyRate45, mnuTtyRate50, mnuVerifyPrompts,
        seperator6, mnuVantorPrompts, seperator3, cmdImportPromptsFromCSV, seperator2, mnuExit;
    forms::MenuItem mainHelp, mnuHelp, seperator, mnuAbout;

    // Handlers.
    // The command line skips the remote-session refusal, which guards the window alone.
    void Form_Load(bool refuseRemoteSession = true);
    void cmdConstructWavFromString_Click();
    void cmdBrowse_Click();
    void cmdExit_Click();
    void mnuCreateAlphabet_Click();
    void mnuEditDictionary_Click();
    void mnuReloadDictionary_Click();
    void mnuApplyTranslationTable_Click();
    void mnuTtyRate45_Click();
    void mnuTtyRate50_Click();
    void mnuVerifyPrompts_Click();
    void mnuVantorPrompts_Click();
    void cmdImportPromptsFromCSV_Click();
    void mnuExit_Click();
    void mnuHelp_Click();
    void mnuAbout_Click();
    void Form_Unload();

    // Public operations used across the program.
    // Into the box, or in batch mode to the batch.
    void DiagOutput(const std::string& text);
    void LoadDictionary() { translation_.LoadDictionary(); }
    std::string FilterDictionary(const std::string& text) {
        return translation_.FilterDictionary(text);
    }
    std::string FilterCharReplacement(const std::string& text) {
        return translation_.FilterCharReplacement(text);
    }
    void myCopyWavToClipboard(const std::string& path);

    translation::Translation& translation() { return translation_; }
    alphabet::frmConstructAlphabet& alphabetForm() { return alphabet_; }

    std::vector<forms::Control*> controls() override;

    // The windows that the menus open, registered under their own names (formName()).
    void registerForm(forms::Form& form);
    // Loads the registered window of that name when it is not loaded, then shows it; throws
    // forms::UnknownFormError when no window of that name is registered.
    void openForm(const std::string& name, bool modal);

    // How the last construction ended, for callers that report an exit status. A last run
    // handed over to a batch has not built anything yet: the batch knows how it ends.
    struct Outcome {
        bool failed = false;    // a step or a segjoin run failed
        bool skipped = false;   // the dictionary vetoed the text
        bool built = false;     // the last segjoin run built the output file
        std::string firstError; // what the first failed step reported, with its file
        // Verifying: what the built file is read back against, once it is built.
        std::optional<ReadBackCheck> readBack;
        // Verifying: characters were not sent, or a TTY reads something else; the first line
        // that said so.
        bool misread = false;
        std::string firstMisread;
    };
    const Outcome& lastOutcome() const { return outcome_; }
    // Reads a built output back when the outcome asks for it; marks the outcome misread and
    // returns the line that says why when it does not read as meant.
    static std::optional<std::string> readBackReport(Outcome& outcome);

    // The rate of the site's TTYs: the checked item of the TTY Rate menu.
    double ttyRate() const;
    void setTtyRate(double rate);
    // Finds the installed alphabet's rate again and shows it (lblAlphabet). Decodes the
    // segment set: the window calls it at its start and after each alphabet build.
    void ShowAlphabetStatus();

    // Batch mode: on while a batch has set its output, off again with nullptr (and at
    // Form_Load).
    void setBatchOutput(BatchOutput* output) {
        batchOutput_ = output;
        builtRate_.reset();
    }
    bool bBatchMode() const { return batchOutput_ != nullptr; }
    // Records an output file that a batch built through this window (the construction itself
    // records those it awaited; a batch records the runs it took over once they have built).
    // The next window build over one of them asks first; a Yes forgets them all.
    void batchWrote(const std::string& outputPath);

    short ShiftState = ShiftUndetermined;
    // The last segjoin command line as text, for display: "segjoin", then every argument and a
    // blank, the paths the construction names in double quotes.
    std::string commandLine() const;

    // The diagnostic line that reports a failed step of the construct command.
    static std::string constructErrorReport(const platform::RuntimeError& e);

  private:
    // A path the construction names (a chunk file, the output) is quoted in the text form.
    void AddToCommandLine(const std::string& argument, bool quoted = false);
    // Runs the command and waits for it; a last run the batch takes over is handed to it
    // running.
    void RunCommandLine(bool lastRun = false);
    void ConcatenateSegments(const SegmentSequence& sequence, const std::string& outputPath);
    void reportConstructError(const platform::RuntimeError& e);
    // Asks before a window build replaces a file a batch wrote; false when the answer is No.
    bool confirmReplacingBatchOutput(const std::string& outputPath);

    forms::Host& host_;
    translation::Translation translation_;
    alphabet::frmConstructAlphabet alphabet_;
    std::vector<forms::Form*> forms_;

    // The segjoin command being built: its arguments as segjoin receives them.
    struct CommandArgument {
        std::string value;
        bool quoted = false;
    };
    std::vector<CommandArgument> commandArgs_;
    bool bNewCommandLine = true;
    Outcome outcome_;
    BatchOutput* batchOutput_ = nullptr;
    BatchWrittenFiles batchWritten_;
    // The installed alphabet as last found: its rate, or why it is not known.
    std::optional<double> alphabetRate_;
    std::string alphabetProblem_;
    void showAlphabetCaption();
    void keepSetting(const std::function<void()>& write);
    // The rate of the segment set that prompts are built from, found once per construction or
    // per batch (which holds the working folder, so the set cannot change meanwhile); 0 when it
    // is not known.
    double builtRate();
    std::optional<double> builtRate_;
    void alphabetBuilt(double rate);
};

// The texts of the main window.
namespace text {
constexpr const char* kEmptyInput =
    "You must first enter some text to convert into TTY/TDD WAV format.";
constexpr const char* kRemoteSession =
    "This tool cannot run in a Windows Terminal Server sessions because of it's interaction "
    "with WAV drivers.  Exiting...";
constexpr const char* kSkipped = "File skipped per dictionary translation rules";
constexpr const char* kNotBuilt = "The WAV file was not built: ";
constexpr const char* kBrowseTitle = "Select file to store WAV output";
constexpr const char* kMisread =
    "The WAV file was built, but a TTY does not show the text as typed: ";
constexpr const char* kSettingNotKept = "The setting could not be kept: ";
// "Replace FILE?", before a window build over a file that a batch wrote.
inline std::string replaceQuestion(const std::string& outputPath) {
    return "Replace " + outputPath + "?";
}
} // namespace text

// The window's default output file: TTYOutput.wav in the user's home folder.
std::string defaultOutputPath();

} // namespace construction
