// The windowed program: the forms and their Qt views, joined by a host that outlives them.
#pragma once

#include "QtHost.h"
#include "frmAbout.h"
#include "frmHelp.h"
#include "frmImportFromCSV.h"
#include "frmImportVantorPrompts.h"
#include "frmMain.h"
#include "frmSplashScreen.h"

#include <memory>

namespace qtui {

class AboutDialog;
class AlphabetDialog;
class CsvImportWindow;
class HelpWindow;
class MainWindow;
class ProgressWindow;
class VantorPromptsWindow;

class DesktopApp {
  public:
    explicit DesktopApp(QtHost& windowHost);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Runs the main window's start-up, then shows the window unless the start-up ended the
    // program.
    void start();
    // start(), then the event loop until the program ends, then keepWindowPlaces(); the exit
    // status.
    int exec();
    // Keeps where the main window is for the next start.
    void keepWindowPlaces();

    QtHost& host;
    construction::frmMain mainForm;
    support::frmHelp helpForm;
    support::frmAbout aboutForm;
    batch::frmSplashScreen splashForm; // shown by the importers' runs
    batch::frmImportFromCSV csvForm;
    batch::frmImportVantorPrompts vantorForm;
    MainWindow* mainWindow() const { return mainWindow_.get(); }
    AlphabetDialog* alphabetDialog() const { return alphabetDialog_.get(); }
    HelpWindow* helpWindow() const { return helpWindow_.get(); }
    AboutDialog* aboutDialog() const { return aboutDialog_.get(); }
    CsvImportWindow* csvImportWindow() const { return csvWindow_.get(); }
    VantorPromptsWindow* vantorPromptsWindow() const { return vantorWindow_.get(); }
    ProgressWindow* progressWindow() const { return progressWindow_.get(); }

  private:
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<AlphabetDialog> alphabetDialog_;
    std::unique_ptr<HelpWindow> helpWindow_;
    std::unique_ptr<AboutDialog> aboutDialog_;
    std::unique_ptr<ProgressWindow> progressWindow_;
    std::unique_ptr<CsvImportWindow> csvWindow_;
    std::unique_ptr<VantorPromptsWindow> vantorWindow_;
};

// Runs the windowed program until its main window ends it.
int runDesktop(int argc, char** argv);

} // namespace qtui
