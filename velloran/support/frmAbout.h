// The About window: the program's version and makers, and the place where the user switches
// the user-interface language through a pop-up menu of the installed languages.
#pragma once

#include "Controls.h"
#include "Host.h"

#include <string>
#include <vector>

namespace support {

class frmAbout : public forms::Form {
  public:
    explicit frmAbout(forms::Host& host);
    const char* formName() const override { return "frmAbout"; }
    std::vector<forms::Control*> controls() override;
    // The first opening (and the first after the window was closed) runs Form_Load.
    bool Load() override;

    std::string Caption;
    forms::Picture picQuorvexLogo; // the program's makers
    forms::Picture picVantorLogo;  // the voicemail system it serves
    forms::Label lblQuorvexAddress1, lblQuorvexAddress2, lblQuorvexAddress3;
    forms::Label lblTrademark;
    forms::Label lblCopyright;
    forms::Label lblVersionTitle;
    forms::Label lblVersion;
    forms::Label lblChangeLanguage;
    forms::CommandButton cmdOK;
    // Never in a menu bar: shown as a pop-up menu by "Change Language".
    forms::MenuItem mnuSelectLanguage;
    // One item per installed language; item 0 is always there. Tag: the language id.
    std::vector<forms::MenuItem> mnuLanguageList;

    void Form_Load();
    // Hides the window; it stays loaded for the next opening.
    void cmdOK_Click();
    void lblChangeLanguage_Click();
    void mnuLanguageList_Click(int index);
    // The window was closed with its close box: the next opening loads it afresh.
    void Form_Unload();

  private:
    forms::Host& host_;
};

// " 1.0 Build  17" for 1, 0, 17: the major number and the revision with the blank that
// stands before a non-negative number, the minor number without it.
std::string VersionText(int major, int minor, int revision);

// The program's own version numbers.
struct ProgramVersion {
    int major, minor, revision;
};
ProgramVersion programVersion();

namespace text {
constexpr const char* kNoLanguages = "No loaded languages";
constexpr const char* kAboutLoadError = "Error in from_load routing for frmAbout: ";
} // namespace text

} // namespace support
