#include "frmSplashScreen.h"

namespace batch {

frmSplashScreen::frmSplashScreen() {
    Caption = forms::kAppTitle;
    Label1.Caption = "Prompts processed:";
    lblPromptCount.Caption = "0";
}

} // namespace batch
