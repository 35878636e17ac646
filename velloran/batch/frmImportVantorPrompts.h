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
    // The default-configuration folder of the selected language.
    std::string defaultConfigurationPath() const;

    // What the last run did.
    struct Run {
        bool started = false;   // the run got past its checks and switched batch mode on
        long promptCounter = 0; // section lines read, over both trees
        long built = 0;
        long failed = 0;
        long invalid = 0;    // prompts whose name cannot be a file name, or without a text line
        long unreadable = 0; // folders and prompt.ini files that could not be read
    };
    const Run& lastRun() const { return run_; }

  private:
    std::string selectedCode() const;
    // Walks one folder; top is the root of a tree, which may be missing without a word.
    void scanFolder(const std::string& folder, bool top);
    // Writes an indented "(error)" line to the log and counts an unreadable folder or file.
    void reportUnreadable(const std::string& what, const std::string& reason,
                          const std::string& path);

    forms::Host& host_;
    construction::frmMain& main_;
    frmSplashScreen& splash_;
    std::vector<std::string> codes_;
    std::string root_; // the product's root, absolute when configured, with its separator
    Run run_;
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
