// The windowed program: the forms, their Qt views and the host that joins them.
#pragma once

#include "QtHost.h"
#include "frmHelp.h"
#include "frmMain.h"

#include <memory>

namespace qtui {

class AlphabetDialog;
class HelpWindow;
class MainWindow;

class DesktopApp {
  public:
    DesktopApp();
    ~DesktopApp();

    // Shows the main window and runs its start-up.
    void start();

    QtHost host;
    construction::frmMain mainForm;
    support::frmHelp helpForm;
    MainWindow* mainWindow() const { return mainWindow_.get(); }
    AlphabetDialog* alphabetDialog() const { return alphabetDialog_.get(); }
    HelpWindow* helpWindow() const { return helpWindow_.get(); }

  private:
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<AlphabetDialog> alphabetDialog_;
    std::unique_ptr<HelpWindow> helpWindow_;
};

// Runs the windowed program until its main window ends it.
int runDesktop(int argc, char** argv);

} // namespace qtui
