#include "DesktopApp.h"

#include "AlphabetDialog.h"
#include "HelpWindow.h"
#include "MainWindow.h"

#include <QApplication>

namespace qtui {

DesktopApp::DesktopApp() : mainForm(host) {
    mainWindow_ = std::make_unique<MainWindow>(mainForm, host);
    alphabetDialog_ =
        std::make_unique<AlphabetDialog>(mainForm.alphabetForm(), host, mainWindow_.get());
    helpWindow_ = std::make_unique<HelpWindow>(helpForm);

    host.addView(mainForm, mainWindow_.get(), [this] { mainWindow_->refresh(); });
    host.addView(mainForm.alphabetForm(), alphabetDialog_.get(),
                 [this] { alphabetDialog_->refresh(); });
    host.addView(helpForm, helpWindow_.get(), [this] { helpWindow_->refresh(); });
    mainForm.registerForm(helpForm);
}

DesktopApp::~DesktopApp() = default;

void DesktopApp::start() {
    mainWindow_->show();
    mainForm.Form_Load();
    host.refreshViews();
}

int runDesktop(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velloran");
    DesktopApp desktop;
    desktop.start();
    return QApplication::exec();
}

} // namespace qtui
