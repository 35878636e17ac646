#include "DesktopApp.h"

#include "AboutDialog.h"
#include "AlphabetDialog.h"
#include "CsvImportWindow.h"
#include "Errors.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "ProgressWindow.h"
#include "VantorPromptsWindow.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

namespace qtui {

DesktopApp::DesktopApp(QtHost& windowHost)
    : host(windowHost), mainForm(host), aboutForm(host), csvForm(host, mainForm, splashForm),
      vantorForm(host, mainForm, splashForm) {
    // Every window shows the program's icon (the desktop entry's, kept in the program folder).
    QApplication::setWindowIcon(QIcon(QString::fromStdString(
        (std::filesystem::path(platform::programFolder()) / "velloran.png").string())));
    // Each view registers itself with the host as its form's window.
    mainWindow_ = std::make_unique<MainWindow>(mainForm, host);
    alphabetDialog_ =
        std::make_unique<AlphabetDialog>(mainForm.alphabetForm(), host, mainWindow_.get());
    helpWindow_ = std::make_unique<HelpWindow>(helpForm, host, mainWindow_.get());
    aboutDialog_ = std::make_unique<AboutDialog>(aboutForm, host, mainWindow_.get());
    progressWindow_ = std::make_unique<ProgressWindow>(splashForm, host);
    // An owned window is declared after its owner, so it is destroyed first.
    csvWindow_ = std::make_unique<CsvImportWindow>(csvForm, host, mainWindow_.get());
    vantorWindow_ = std::make_unique<VantorPromptsWindow>(vantorForm, host, mainWindow_.get());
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
    mainForm.ShowAlphabetStatus();
    host.refreshViews();
    mainWindow_->show();
}

namespace {

// For a script that opens the window (the tests do): once the main window is shown and the
// event loop runs, the file that VELLORAN_READY_FILE names is created, so that the script need
// not guess how long the start takes.
void markReadyWhenRunning() {
    const char* mark = std::getenv("VELLORAN_READY_FILE");
    if (!mark || !*mark)
        return;
    QTimer::singleShot(0, [path = std::string(mark)] {
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (!file || std::fclose(file) != 0)
            std::fprintf(stderr, "velloran: the ready mark %s cannot be written: %s\n",
                         path.c_str(), platform::systemReason(errno).c_str());
    });
}

} // namespace

int DesktopApp::exec() {
    start();
    if (host.programEnded())
        return 0;
    markReadyWhenRunning();
    const int status = QApplication::exec();
    keepWindowPlaces();
    return status;
}

void DesktopApp::keepWindowPlaces() {
    // The program is on its way out: a store that cannot be written is said on the terminal,
    // not in a box.
    try {
        mainWindow_->keepPlace();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velloran: the window's place was not kept: %s\n", e.what());
    }
}

int runDesktop(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velloran");
    QtHost host;
    DesktopApp desktop(host);
    return desktop.exec();
}

} // namespace qtui
