// The Qt view of the alphabet builder, a modal dialog.
#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace alphabet {
class frmConstructAlphabet;
}

namespace qtui {

class QtHost;

class AlphabetDialog : public QDialog {
  public:
    AlphabetDialog(alphabet::frmConstructAlphabet& form, QtHost& host, QWidget* parent);
    void refresh();

  private:
    alphabet::frmConstructAlphabet& form_;
    QtHost& host_;
    QGroupBox* frame1_;
    QRadioButton* options_[4];
    QPushButton* cmdCreateAlphabet_;
    QPushButton* cmdExit_;
};

} // namespace qtui
