// The Qt view of the About window, a modal dialog: the two logos, the makers' lines, the
// version, the "Change Language" link and OK.
#pragma once

#include "FormView.h"

#include <QDialog>

namespace support {
class frmAbout;
}

namespace qtui {

class AboutDialog : public QDialog {
  public:
    AboutDialog(support::frmAbout& form, QtHost& host, QWidget* parent);

  protected:
    // Escape is OK, the one button that dismisses the window.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    FormView<support::frmAbout> view_;
};

} // namespace qtui
