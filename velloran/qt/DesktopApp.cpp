#include "DesktopApp.h"

#include "AboutDialog.h"
#include "AlphabetDialog.h"
#include "CsvImportWindow.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "ProgressWindow.h"
#include "VantorPromptsWindow.h"

#include <QApplication>

namespace qtui {

DesktopApp::DesktopApp()
    : mainForm(host), aboutForm(host), csvForm(host, mainForm, splashForm),
      vantorForm(host, mainForm, splashForm) {
    mainWindow_ = std::make_unique<MainWindow>(mainForm, host);
    alphabetDialog_ =
        std::make_unique<AlphabetDialog>(mainForm.alphabetForm(), host, mainWindow_.get());
    helpWindow_ = std::make_unique<HelpWindow>(helpForm, mainWindow_.get());
    aboutDialog_ = std::make_unique<AboutDialog>(aboutForm, host, mainWindow_.get());
    progressWindow_ = std::make_unique<ProgressWindow>(splashForm);
    csvWindow_ = std::make_unique<CsvImportWindow>(csvForm, host);
    vantorWindow_ = std::make_unique<VantorPromptsWindow>(vantorForm, host);

    host.addView(mainForm, mainWindow_.get(), [this] { mainWindow_->refresh(); });
    host.addView(mainForm.alphabetForm(), alphabetDialog_.get(),
                 [this] { alphabetDialog_->refresh(); });
    host.addView(helpForm, helpWindow_.get(), [this] { helpWindow_->refresh(); });
    host.addView(aboutForm, aboutDialog_.get(), [this] { aboutDialog_->refresh(); });
    host.addView(splashForm, progressWindow_.get(), [this] { progressWindow_->refresh(); });
    host.addView(csvForm, csvWindow_.get(), [this] { csvWindow_->refresh(); });
    host.addView(vantorForm, vantorWindow_.get(), [this] { vantorWindow_->refresh(); });
    mainForm.registerForm(helpForm);
    mainForm.registerForm(aboutForm);
    // The menus open the importers by name; the progress window is shown by their runs.
    mainForm.registerForm(csvForm);
    mainForm.registerForm(vantorForm);
}

DesktopApp::~DesktopApp() = default;

void DesktopApp::start() {
    // The start-up may refuse to run at all (a remote session): then no window appears.
    mainForm.Form_Load();
    if (host.programEnded())
        return;
    host.refreshViews();
    mainWindow_->show();
}

int DesktopApp::exec() {
    start();
    if (host.programEnded())
        return 0;
    return QApplication::exec();
}

int runDesktop(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velloran");
    DesktopApp desktop;
    return desktop.exec();
}

} // namespace qtui
