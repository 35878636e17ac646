#include "frmHelp.h"

#include "ProgramFolder.h"

namespace support {

std::string helpAddress() {
    // Built as it stands: a folder with blanks gives an address with blanks.
    return "file://" + platform::programFolder() + "/" + platform::programName() + ".htm";
}

frmHelp::frmHelp() {
    Caption = forms::kAppTitle;
}

void frmHelp::Form_Load() {
    browserHelp.address = helpAddress();
}

void frmHelp::Form_Resize() {
    if (Width < kMinWidth)
        Width = kMinWidth;
    if (Height < kMinHeight)
        Height = kMinHeight;
    browserHelp.Left = 100;
    browserHelp.Top = 1;
    browserHelp.Width = Width - 200;
    browserHelp.Height = Height - 400;
}

} // namespace support
