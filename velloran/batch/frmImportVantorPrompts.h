// The voicemail prompt conversion: every prompt of a configured phone-interface language, read
// from the prompt.ini files of the product's prompt and default-configuration trees, is built
// as a TTY prompt over its own recording, in batch mode, with a log.
#pragma once

#include "BatchRun.h"
#include "Controls.h"
#include "Host.h"
#include "frmMain.h"
#include "frmSplashScreen.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class TextFileReader;
}

namespace batch {

// One prompt of a prompt.ini: a "[NAME]" line and the line after it.
struct PromptIniSection {
    std::string name;       // between the brackets
    bool validName = false; // names a file in the prompt.ini's own folder
    bool haveText = false;  // a line followed the section line
    std::string text;       // the prompt's text: that line without its first five characters
};

// Reads the prompt sections of a prompt.ini in order, handing each to onSection as soon as it
// is read; lines outside a section are skipped.
void ReadPromptIni(platform::TextFileReader& file,
                   const std::function<void(const PromptIniSection&)>& onSection);

class PromptBackup;

// A dry run of the conversion: the trees are walked as a run walks them, and each prompt is
// handed over instead of built. Nothing is written: no log, no recording, no copy.
struct VantorDryRun {
    // A prompt that a run would build: the recording it would replace (exists) or create,
    // and its text.
    std::function<void(const std::string& recording, bool exists, const std::string& text)>
        onPrompt;
    // A line that a run would write to the log as an error.
    std::function<void(const std::string& line)> onProblem;
};

class frmImportVantorPrompts : public forms::Form {
  public:
    frmImportVantorPrompts(forms::Host& host, construction::frmMain& main, frmSplashScreen& splash);
    const char* formName() const override { return "frmImportVantorPrompts"; }
    std::vector<forms::Control*> controls() override {
        return {&Frame1, &cmbLanguages, &txtPromptPath, &chkForceENX, &cmdCreatePrompts, &cmdExit};
    }
    // Runs Form_Load; false when it closed the window (no configured language).
    bool Load() override;

    std::string Caption;
    forms::Frame Frame1;
    forms::ComboBox cmbLanguages; // display names; item data: language ids
    forms::TextBox txtPromptPath;
    forms::CheckBox chkForceENX;
    forms::CommandButton cmdCreatePrompts;
    forms::CommandButton cmdExit;

    void Form_Load();
    void cmbLanguages_Click();
    void cmdCreatePrompts_Click();
    void cmdExit_Click();
    void Form_Unload();

    void ScanPromptFolder(const std::string& folder);
    void ConvertPromptIni(const std::string& folder);

    // The configured language codes as they stand, one per list item.
    const std::vector<std::string>& configuredCodes() const { return codes_; }
    // The prompt folder's code of a list item: the code its language id stands for.
    std::string folderCodeOf(size_t item) const;
    // The first list item whose prompt folder's code is exactly code; -1 when none is.
    int itemForFolder(const std::string& code) const;
    // The product's root, absolute when configured, with its closing separator.
    const std::string& root() const { return root_; }

    // Makes Create Prompts a dry run (nothing written), or a run again with nullopt.
    void setDryRun(std::optional<VantorDryRun> dryRun) { dryRun_ = std::move(dryRun); }
    // Saves each recording into the backup before it is replaced or created; nullptr for none.
    void setBackup(PromptBackup* backup) { backup_ = backup; }
    // The default-configuration folder of the selected language.
    std::string defaultConfigurationPath() const;

    // What the last run did.
    struct Run {
        bool started = false;   // the run got past its checks and switched batch mode on
        long promptCounter = 0; // section lines read, over both trees
        long built = 0;
        long failed = 0;     // constructions that failed, and prompts whose backup failed
        long skipped = 0;    // texts the dictionary skips, and empty texts
        long invalid = 0;    // prompts whose name cannot be a file name, or without a text line
        long unreadable = 0; // folders and prompt.ini files that could not be read
        long stoppedAt = 0;  // the prompt being built when a stop request came, or the next
        // Every prompt built or rightly left alone: a skip by the dictionary or an empty text
        // is the prompt set's own choice, anything else is a part left unconverted.
        bool succeeded() const { return started && failed == 0 && invalid == 0 && unreadable == 0; }
        // "12 prompts: 10 built, 1 skipped, 1 failed": skipped counts every prompt neither
        // built nor failed.
        std::string summary() const;
    };
    const Run& lastRun() const { return run_; }

  private:
    std::string selectedCode() const;
    // The prompts a run would build over both trees, counted by a dry run that reports nothing.
    long CountPrompts();
    // Walks one folder; top is the root of a tree, which may be missing without a word.
    void scanFolder(const std::string& folder, bool top);
    // Writes an indented "(error)" line to the log and counts an unreadable folder or file.
    void reportUnreadable(const std::string& what, const std::string& reason,
                          const std::string& path);
    // Writes an error line to the log, indented under the prompt.ini or folder it concerns;
    // in a dry run hands it over instead.
    void logError(const std::string& line);
    // Saves what stands at path into the backup, if any; false (logged and counted as failed)
    // when that fails, and the prompt must then be left as it is.
    bool backUp(const std::string& name, const std::string& path);

    forms::Host& host_;
    construction::frmMain& main_;
    frmSplashScreen& splash_;
    std::vector<std::string> codes_;
    std::string root_; // the product's root, absolute when configured, with its separator
    Run run_;
    std::optional<VantorDryRun> dryRun_;
    bool counting_ = false; // CountPrompts' walk: no progress shown
    PromptBackup* backup_ = nullptr;
};

// The voicemail product's installation, as the registry names it.
namespace vantor {
constexpr const char* kLanguagesKey = "SOFTWARE\\Corvane\\SystemParameters\\1.0";
constexpr const char* kLanguagesValue = "TUI Languages Loaded";
constexpr const char* kRootKey = "SOFTWARE\\Corvane\\Kestrune\\1.0";
constexpr const char* kRootValue = "Root Path";
} // namespace vantor

namespace text {
constexpr const char* kVantorCaption = "Construct Vantor Prompts";
constexpr const char* kNoLanguages =
    "Error! No languages found configured as active TUI languages!";
constexpr const char* kNoPromptFolder = "Prompts for language directory not found!";
constexpr const char* kWarningTitle = "WARNING!";
constexpr const char* kTranslationOffWarning =
    "The 'apply dictionary translation to input text' option is not checked under the file "
    "menu.  It is HIGHLY reccomended that you set this option before constructing the Vantor "
    "prompt set.  Continue anyway?";
constexpr const char* kCrunching = "Crunching: ";
} // namespace text

} // namespace batch
