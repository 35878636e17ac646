// The Qt view of the voicemail prompt conversion window: the language, its prompt folder, the
// ENX option, Create Prompts and Exit in a window of fixed size.
#pragma once

#include "ImporterWindow.h"

namespace batch {
class frmImportVantorPrompts;
}

namespace qtui {

class VantorPromptsWindow : public ImporterWindow<batch::frmImportVantorPrompts> {
  public:
    VantorPromptsWindow(batch::frmImportVantorPrompts& form, QtHost& host, QWidget* owner);
};

} // namespace qtui
