// The viewer: the program that shows a text file to the user (the dictionary, a batch log).
#pragma once

#include "Host.h"

#include <string>
#include <vector>

namespace platform {

// $VELLORAN_EDITOR when set, else xdg-open, with the file as one argument.
std::vector<std::string> viewerCommand(const std::string& file);

// Starts the viewer on the file without waiting for it. When it cannot be started, throws a
// RuntimeError whose description names the command that failed and how to choose another.
void openInViewer(forms::Host& host, const std::string& file);

} // namespace platform
