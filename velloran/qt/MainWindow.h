// The Qt view of the main window: draws frmMain's controls and menus and forwards events.
#pragma once

#include "FormView.h"

#include <QMainWindow>

namespace construction {
class frmMain;
}

namespace qtui {

class MainWindow : public QMainWindow {
  public:
    MainWindow(construction::frmMain& form, QtHost& host);

    // Where the user left the window (the settings store), on a screen that exists; else the
    // size its layout asks for, within the screen.
    void restorePlace();
    // Keeps where the window is for the next start; throws a RuntimeError naming the settings
    // file when it cannot.
    void keepPlace() const;
    // The window's name in the settings store.
    static constexpr const char* kPlaceName = "Main";

  private:
    void createMenus();

    FormView<construction::frmMain> view_;
};

} // namespace qtui
