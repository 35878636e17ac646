#include "CsvImportWindow.h"

#include "frmImportFromCSV.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace qtui {

CsvImportWindow::CsvImportWindow(batch::frmImportFromCSV& form, QtHost& host)
    : ImporterWindow(form, host, "frmImportFromCSV") {
    auto* pathRow = new QHBoxLayout(frame1_);
    auto* txtCSVPath = view_.add<QLineEdit>(frame1_, "txtCSVPath", form.txtCSVPath);
    txtCSVPath->setReadOnly(true); // only Browse sets it
    txtCSVPath->setMinimumWidth(360);
    pathRow->addWidget(txtCSVPath, 1);
    pathRow->addWidget(view_.button(frame1_, "cmdBrowse", form.cmdBrowse,
                                    &batch::frmImportFromCSV::cmdBrowse_Click));
    finish();
}

} // namespace qtui
