/*
 * Fills the top frame of the shared importer window with a read-only path line and a Browse
 * button, then leaves the bottom row of buttons and the first showing to finish().
 */
#include "CsvImportWindow.h"

#include "frmImportFromCSV.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace qtui {

CsvImportWindow::CsvImportWindow(batch::frmImportFromCSV& form, QtHost& host, QWidget* owner)
    : ImporterWindow(form, host, "frmImportFromCSV", owner) {
    auto* pathRow = new QHBoxLayout(frame1_);
    auto* txtCSVPath = view_.add<QLineEdit>(frame1_, "txtCSVPath", form.txtCSVPath);
    txtCSVPath->setReadOnly(true); // only Browse sets it
    txtCSVPath->setMinimumWidth(360);
    pathRow->addWidget(txtCSVPath, 1);
    auto* cmdBrowse = view_.button(frame1_, "cmdBrowse", form.cmdBrowse,
                                   &batch::frmImportFromCSV::cmdBrowse_Click);
    pathRow->addWidget(cmdBrowse);
    // finish() ends by showing the bindings, so path line and Browse are bound before it.
    finish("Builds a WAV file for each row of the CSV file, and writes a log beside it");
    cmdBrowse->setFocus(); // the first thing to do is to choose the file
}

} // namespace qtui
