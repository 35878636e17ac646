// The Qt view of the CSV import window: the chosen file, Browse, Create Prompts and Exit in a
// window of fixed size.
#pragma once

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace batch {
class frmImportFromCSV;
}

namespace qtui {

class QtHost;

class CsvImportWindow : public QWidget {
  public:
    CsvImportWindow(batch::frmImportFromCSV& form, QtHost& host, QWidget* parent = nullptr);
    void refresh();

  protected:
    // The window's close button unloads the form.
    void closeEvent(QCloseEvent* event) override;

  private:
    void run(void (batch::frmImportFromCSV::*handler)());

    batch::frmImportFromCSV& form_;
    QtHost& host_;
    QGroupBox* frame1_;
    QLineEdit* txtCSVPath_;
    QPushButton* cmdBrowse_;
    QPushButton* cmdCreatePrompts_;
    QPushButton* cmdExit_;
};

} // namespace qtui
