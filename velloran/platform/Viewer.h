// The viewer: the program that shows a text file to the user (the dictionary, a batch log).
#pragma once

#include <string>
#include <vector>

namespace platform {

// $VELLORAN_EDITOR when set, else xdg-open, with the file as one argument.
std::vector<std::string> viewerCommand(const std::string& file);

} // namespace platform
