// velloran: the window without arguments, the command line with a sub-command.
#include "CommandLine.h"
#include "DesktopApp.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc > 1) {
        std::vector<std::string> args(argv + 1, argv + argc);
        return cli::runCommandLine(args, std::cin, std::cout, std::cerr);
    }
    return qtui::runDesktop(argc, argv);
}
