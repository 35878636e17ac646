/*
 * Builds callbacks that announce a lock wait, and recognizes their line.
 */
#include "WaitingNotice.h"

namespace forms {

std::function<void(const std::string&)> waitingNotice(Host& host) {
    return [&host](const std::string& folder) {
        host.progress(text::kWaitingForLock + folder + "...");
    };
}

std::function<void(const std::string&)> waitingNotice(Host& host, std::string& control) {
    // Both are captured by reference, so host and control must outlive the callback.
    return [&host, &control](const std::string& folder) {
        control = text::kWaitingForLock + folder + "...";
        host.progress(control);
    };
}

bool isWaitingNotice(const std::string& line) {
    // Searching back from 0 can match only a prefix.
    return line.rfind(text::kWaitingForLock, 0) == 0;
}

} // namespace forms
