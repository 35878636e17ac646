// The Qt view of the main window: draws frmMain's controls and menus and forwards events.
#pragma once

#include "Controls.h"

#include <QMainWindow>
#include <vector>

class QAction;
class QGroupBox;
class QMenu;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace construction {
class frmMain;
}

namespace qtui {

class QtHost;

class MainWindow : public QMainWindow {
  public:
    MainWindow(construction::frmMain& form, QtHost& host);

    // Shows the form's controls as they are now.
    void refresh();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void createMenus();
    QAction* addMenuAction(QMenu* menu, const char* objectName,
                           void (construction::frmMain::*handler)());
    // Runs a handler through the host: it shows what the handler changed, and in a message box
    // an error that the handler let out (a menu naming a window that is not built).
    void run(void (construction::frmMain::*handler)());

    construction::frmMain& form_;
    QtHost& host_;
    bool refreshing_ = false;

    QGroupBox* frame1_;
    QPlainTextEdit* txtInputText_;
    QPushButton* cmdConstruct_;
    QGroupBox* frameOutput_;
    QLineEdit* txtOutputFileName_;
    QPushButton* cmdBrowse_;
    QGroupBox* frame2_;
    QPlainTextEdit* txtDiag_;
    QPushButton* cmdExit_;
    // Each menu's action (in the bar) and each item, with the menu its access key is unique in.
    struct MenuAction {
        QAction* action;
        const forms::MenuItem* item;
        int menu; // 0: the menu bar, 1: File, 2: Help
    };
    std::vector<MenuAction> actions_;
};

} // namespace qtui
