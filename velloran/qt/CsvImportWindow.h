// The Qt view of the CSV import window: the chosen file, Browse, Create Prompts and Exit in a
// window of fixed size.
#pragma once

#include "ImporterWindow.h"

namespace batch {
class frmImportFromCSV;
}

namespace qtui {

class CsvImportWindow : public ImporterWindow<batch::frmImportFromCSV> {
  public:
    CsvImportWindow(batch::frmImportFromCSV& form, QtHost& host, QWidget* owner);
};

} // namespace qtui
