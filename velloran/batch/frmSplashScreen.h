// The progress window of a batch run: "Prompts processed:" and the count, in a window without
// border or title bar. It has no code of its own: the batch run sets the count, shows it and
// hides it, and it keeps its last count between runs.
#pragma once

#include "Controls.h"
#include "Host.h"

#include <functional>
#include <string>

namespace batch {

class frmSplashScreen : public forms::Form {
  public:
    frmSplashScreen();
    const char* formName() const override { return "frmSplashScreen"; }
    std::vector<forms::Control*> controls() override {
        return {&Frame1, &Label1, &lblPromptCount, &lblWaiting};
    }

    // Layout in twips: the client area, and the one line of labels inside the frame.
    static constexpr int kWidth = 5325;
    static constexpr int kHeight = 900;
    static constexpr int kLabelTop = 420;
    static constexpr int kLabelLeft = 720;
    static constexpr int kCountLeft = 2280;
    // The waiting line, above the count.
    static constexpr int kWaitingTop = 120;

    std::string Caption; // never visible: the window has no title bar
    forms::Frame Frame1;
    forms::Label Label1;
    forms::Label lblPromptCount;
    // "Waiting for another construction in FOLDER..." while the batch waits for another
    // process; empty otherwise.
    forms::Label lblWaiting;
};

// What a batch shows while it waits for the folder: the progress window, shown for the wait,
// with the waiting line. The batch empties splash.lblWaiting once it holds the lock.
std::function<void(const std::string& folder)>
waitingInProgressWindow(forms::Host& host, frmSplashScreen& splash, forms::Form& owner);

} // namespace batch
