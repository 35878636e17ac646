// What a window says while it waits for another construction to finish in its working folder.
#pragma once

#include "Host.h"

#include <functional>
#include <string>

namespace forms {

namespace text {
constexpr const char* kWaitingForLock = "Waiting for another construction in ";
} // namespace text

// The progress line "Waiting for another construction in FOLDER...", which the command line
// prints on standard error even when it is no terminal.
std::function<void(const std::string& folder)> waitingNotice(Host& host);
// The same, with the line put in a control's text first (a window shows it there); the caller
// empties the control once it holds the lock.
std::function<void(const std::string& folder)> waitingNotice(Host& host, std::string& control);
// True for the line that waitingNotice shows.
bool isWaitingNotice(const std::string& line);

} // namespace forms
