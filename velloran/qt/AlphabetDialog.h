// The Qt view of the alphabet builder, a modal dialog.
#pragma once

#include "FormView.h"

#include <QDialog>

namespace alphabet {
class frmConstructAlphabet;
}

namespace qtui {

class AlphabetDialog : public QDialog {
  public:
    AlphabetDialog(alphabet::frmConstructAlphabet& form, QtHost& host, QWidget* parent);

  private:
    FormView<alphabet::frmConstructAlphabet> view_;
};

} // namespace qtui
