// Shared procedures of the construction: the token splitter, waiting for a started process,
// and the forwarder of diagnostic lines to the main window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Module1 {

// Splits one comma-separated line into fields, honouring double quotes (plain and curly),
// removing every quote, trimming the fields of spaces when asked. Every caller passes ",".
std::vector<std::string> GetTokens(std::string line, const std::string& delimiter,
                                   const bool& trim);

// Waits for the process to end or for the time-out (milliseconds, -1 for no limit). True
// unless the wait itself failed (an unknown process); a time-out also gives true.
bool WaitForProcessExit(int32_t processId, int32_t timeoutMs);

// Writes one diagnostic line through the main window.
void DiagOutput(const std::string& text);

// The main window installs itself as the target of DiagOutput.
void setDiagOutputTarget(std::function<void(const std::string&)> target);

} // namespace Module1
