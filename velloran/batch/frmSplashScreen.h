// The progress window of a batch run: "Prompts processed:", the count and the total ("of 300"),
// a progress bar and Cancel, in a window without border or title bar. The batch run sets the
// count, shows it and hides it, and it keeps its last count between runs. Cancel is the one
// input a run takes: it asks the run to stop, as SIGINT does on the command line.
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
        return {&Frame1, &Label1, &lblPromptCount, &lblWaiting, &lblTotal, &prgPrompts, &cmdCancel};
    }

    // Asks the run to stop between two prompts; the prompt being built is rolled back.
    void cmdCancel_Click();

    // Layout in twips: the client area, and the one line of labels inside the frame.
    static constexpr int kWidth = 5325;
    static constexpr int kHeight = 900;
    static constexpr int kLabelTop = 420;
    static constexpr int kLabelLeft = 720;
    static constexpr int kCountLeft = 2280;
    // The waiting line, above the count.
    static constexpr int kWaitingTop = 120;
    // Below the count: the progress bar, and Cancel at its right.
    static constexpr int kBarTop = 900;
    static constexpr int kBarHeight = 300;
    static constexpr int kCancelWidth = 1200;
    static constexpr int kCancelHeight = 375;
    static constexpr int kRunHeight = 1560; // the window's height with the bar and Cancel

    std::string Caption; // never visible: the window has no title bar
    forms::Frame Frame1;
    forms::Label Label1;
    forms::Label lblPromptCount;
    // "Waiting for another construction in FOLDER..." while the batch waits for another
    // process; empty otherwise.
    forms::Label lblWaiting;
    forms::Label lblTotal; // "of 300"; empty while the total is not known
    forms::ProgressCount prgPrompts;
    forms::CommandButton cmdCancel;
};

// What a batch shows while it waits for the folder: the progress window, shown for the wait,
// with the waiting line. The batch empties splash.lblWaiting once it holds the lock.
std::function<void(const std::string& folder)>
waitingInProgressWindow(forms::Host& host, frmSplashScreen& splash, forms::Form& owner);

} // namespace batch
