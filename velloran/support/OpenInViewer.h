// Showing a text file to the user (the dictionary, a batch log) in the viewer, through the
// form's host.
#pragma once

#include "Host.h"

#include <string>

namespace support {

// Starts the viewer (platform::viewerCommand) on the file without waiting for it. When it
// cannot be started, throws a RuntimeError whose description names the command that failed
// and how to choose another.
void openInViewer(forms::Host& host, const std::string& file);

} // namespace support
