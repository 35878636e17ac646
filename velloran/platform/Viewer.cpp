/*
 * Builds the command that shows a file and has the host start it, adding the command and a hint
 * about VELLORAN_EDITOR to a failure while keeping its error number.
 */
#include "Viewer.h"

#include "Errors.h"

#include <cstdlib>

namespace platform {

std::vector<std::string> viewerCommand(const std::string& file) {
    const char* editor = std::getenv("VELLORAN_EDITOR");
    // An empty variable counts as unset. Its value stays one argument, with no splitting at
    // blanks.
    return {editor && *editor ? editor : "xdg-open", file};
}

void openInViewer(forms::Host& host, const std::string& file) {
    const std::vector<std::string> argv = viewerCommand(file);
    try {
        host.startProgram(argv);
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(), "the viewer could not be started: " + argv[0] + " " +
                                           argv[1] + " (" + e.detail() +
                                           "); set VELLORAN_EDITOR to the program that " +
                                           "should show text files");
    }
}

} // namespace platform
