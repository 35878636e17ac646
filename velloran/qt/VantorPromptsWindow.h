// The Qt view of the voicemail prompt conversion window: the language, its prompt folder, the
// ENX option, Create Prompts and Exit in a window of fixed size.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace batch {
class frmImportVantorPrompts;
}

namespace qtui {

class QtHost;

class VantorPromptsWindow : public QWidget {
  public:
    VantorPromptsWindow(batch::frmImportVantorPrompts& form, QtHost& host,
                        QWidget* parent = nullptr);
    void refresh();

  protected:
    // The window's close button unloads the form.
    void closeEvent(QCloseEvent* event) override;

  private:
    void run(void (batch::frmImportVantorPrompts::*handler)());

    batch::frmImportVantorPrompts& form_;
    QtHost& host_;
    QGroupBox* frame1_;
    QComboBox* cmbLanguages_;
    QLineEdit* txtPromptPath_;
    QCheckBox* chkForceENX_;
    QPushButton* cmdCreatePrompts_;
    QPushButton* cmdExit_;
};

} // namespace qtui
