/*
 * Sets the progress window's texts, turns its Cancel button into a stop request, and makes the
 * callback that brings the window up while a batch waits for the folder.
 */
#include "frmSplashScreen.h"

#include "BatchRun.h"
#include "Interrupt.h"
#include "WaitingNotice.h"
#include "WorkingFolderLock.h"

namespace batch {

frmSplashScreen::frmSplashScreen() {
    Caption = forms::kAppTitle;
    Label1.Caption = "Prompts processed:";
    lblPromptCount.Caption = "0";
    cmdCancel.Caption = "Cancel";
}

void frmSplashScreen::cmdCancel_Click() {
    platform::requestStop();
    cmdCancel.Enabled = false; // the run stops at the end of the prompt being built
}

std::function<void(const std::string&)>
waitingInProgressWindow(forms::Host& host, frmSplashScreen& splash, forms::Form& owner) {
    return [&host, &splash, &owner, notice = forms::waitingNotice(host, splash.lblWaiting.Caption),
            shown = false](const std::string& folder) mutable {
        // The flag is kept in the callback itself, so repeated notices show the window once.
        if (!shown)
            ShowProgressWindow(host, splash, owner);
        shown = true;
        notice(folder);
    };
}

} // namespace batch
