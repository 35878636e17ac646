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

  private:
    void createMenus();

    FormView<construction::frmMain> view_;
};

} // namespace qtui
