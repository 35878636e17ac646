// Takes pictures of each window for the documentation.
//   velloran_screenshots FOLDER
// Run under a display (scripts/screenshots starts one with Xvfb). Builds a sample prompt
// into a temporary file so that the main window shows a finished construction.
#include "AboutDialog.h"
#include "AlphabetDialog.h"
#include "CsvImportWindow.h"
#include "DesktopApp.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "ProgressWindow.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

namespace {

bool save(QWidget* w, const QString& path) {
    w->show();
    w->raise();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

// Answers every message box OK, so that the pictures are taken without anyone there.
class UnattendedHost : public qtui::QtHost {
  protected:
    forms::MsgResult showMessageBox(const std::string&, forms::MsgButtons,
                                    const std::string&) override {
        return forms::MsgResult::Ok;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velloran_screenshots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    platform::setProgramName("velloran"); // show the program's own help page

    UnattendedHost host;
    qtui::DesktopApp desktop(host);
    desktop.start();
    desktop.mainWindow()->resize(640, 560);
    QDir().mkpath(QDir::tempPath() + "/prompts");
    desktop.mainForm.txtOutputFileName.Text =
        (QDir::tempPath() + "/prompts/Greeting.wav").toStdString();
    desktop.mainForm.txtInputText.Text =
        "Thank you for calling the county help line.\r\nPress 1 for recycling, press 2 for "
        "permits, or stay on the line.";
    desktop.mainForm.cmdConstructWavFromString_Click();
    desktop.host.refreshViews();

    bool ok = save(desktop.mainWindow(), folder + "/main-window.png");
    ok = save(desktop.alphabetDialog(), folder + "/alphabet-window.png") && ok;
    desktop.alphabetDialog()->hide();
    desktop.helpWindow()->resize(720, 560);
    ok = save(desktop.helpWindow(), folder + "/help-window.png") && ok;
    desktop.helpWindow()->hide();

    // The CSV window with a file chosen, and the progress window part way through a run.
    desktop.mainForm.openForm("frmImportFromCSV", false);
    desktop.csvForm.txtCSVPath.Text = (QDir::tempPath() + "/prompts/prompts.csv").toStdString();
    desktop.splashForm.lblPromptCount.Caption = " 12";
    desktop.splashForm.lblTotal.Caption = "of 300";
    desktop.splashForm.prgPrompts.Max = 300;
    desktop.splashForm.prgPrompts.Value = 12;
    desktop.host.refreshViews();
    ok = save(desktop.csvImportWindow(), folder + "/csv-import-window.png") && ok;
    ok = save(desktop.progressWindow(), folder + "/progress-window.png") && ok;
    desktop.progressWindow()->hide();
    desktop.csvImportWindow()->hide();

    // The About window as its first opening shows it, without waiting in its modal loop.
    desktop.aboutForm.Loaded = desktop.aboutForm.Load();
    desktop.host.refreshViews();
    ok = save(desktop.aboutDialog(), folder + "/about-window.png") && ok;
    return ok ? 0 : 1;
}
