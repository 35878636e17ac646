// The Help window: the help page from the program folder in a browser that fills the window.
// Geometry is in twips, as the window's layout rules are written.
#pragma once

#include "Controls.h"
#include "Host.h"

#include <string>

namespace support {

struct Browser : forms::Control {
    std::string address; // where the browser was sent
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

class frmHelp : public forms::Form {
  public:
    frmHelp();
    const char* formName() const override { return "frmHelp"; }

    static constexpr int kMinWidth = 2500;  // twips
    static constexpr int kMinHeight = 2400; // twips

    std::string Caption;
    int Width = 9000, Height = 7000; // outer size in twips
    Browser browserHelp;

    void Form_Load();
    // Keeps the window at its minimum size or larger and fits the browser into it.
    void Form_Resize();
};

// "file://" + the program folder + "/" + the executable's name + ".htm", as built.
std::string helpAddress();

} // namespace support
