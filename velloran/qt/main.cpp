// velloran: the window without arguments, the command line with a sub-command.
#include "CommandLine.h"
#include "DesktopApp.h"

#include <cstdlib>
#include <iostream>

namespace {

// Checks only the environment and connects to nothing. QT_QPA_PLATFORM counts too, since Qt can
// run without a display server, as with "offscreen".
bool haveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as unset.
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        // Drops the program name: "velloran build -o a.wav" passes {"build", "-o", "a.wav"}.
        std::vector<std::string> args(argv + 1, argv + argc);
        return cli::runCommandLine(args, std::cin, std::cout, std::cerr);
    }
    // Tested after the sub-command branch, so command-line work needs no display.
    if (!haveDisplay()) {
        std::cerr << "velloran: there is no display to open the window on.\n"
                     "Use a sub-command to work without one, for example:\n"
                     "  velloran build -o prompt.wav \"Thank you for calling\"\n"
                     "velloran --help lists them all.\n";
        return cli::kExitUsage;
    }
    return qtui::runDesktop(argc, argv);
}
