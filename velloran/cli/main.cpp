/*
 * Hands the arguments to runCommandLine and exits with its status.
 */
#include "CommandLine.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return cli::runCommandLine(args, std::cin, std::cout, std::cerr);
}
