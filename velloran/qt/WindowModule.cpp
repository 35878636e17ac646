// The window module's entry point: velloran loads this module only to open its window.
#include "DesktopApp.h"

extern "C" __attribute__((visibility("default"))) int velloran_window_main(int argc, char** argv) {
    return qtui::runDesktop(argc, argv);
}
