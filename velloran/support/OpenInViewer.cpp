/*
 * Starts the viewer program through the form's host and rewords a failure to start it.
 */
#include "OpenInViewer.h"

#include "Errors.h"
#include "Viewer.h"

namespace support {

void openInViewer(forms::Host& host, const std::string& file) {
    const std::vector<std::string> argv = platform::viewerCommand(file);
    try {
        host.startProgram(argv);
    } catch (const platform::RuntimeError& e) {
        // The error keeps its number; argv must hold at least two entries, since both are quoted
        // here.
        throw platform::RuntimeError(e.number(), "the viewer could not be started: " + argv[0] +
                                                     " " + argv[1] + " (" + e.detail() +
                                                     "); set VELLORAN_EDITOR to the program " +
                                                     "that should show text files");
    }
}

} // namespace support
