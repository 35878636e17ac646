// The command line front end: the sub-commands that run the forms without a window.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

enum ExitStatus { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// Runs one command line (the arguments after the program name) and returns the exit status.
// inputFd is standard input's descriptor, which "--text-file -" reads.
int runCommandLine(const std::vector<std::string>& args, int inputFd, std::ostream& out,
                   std::ostream& err);

std::string usageText();
// What "COMMAND --help" prints: that command's part of the usage text; empty for a command
// that does not exist.
std::string commandUsageText(const std::string& command);
// What --help prints: the usage text, then the working folder in use and why.
std::string helpText();

} // namespace cli
