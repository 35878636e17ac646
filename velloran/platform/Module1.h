// Shared procedures of the construction: the token splitter and waiting for a started process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Module1 {

// Where a procedure writes its diagnostic lines: the caller's own window or log.
using DiagSink = std::function<void(const std::string&)>;

// Splits one comma-separated line into fields, honouring double quotes (plain and curly),
// removing every quote, trimming the fields of spaces when asked. Every caller passes ",".
// A step that fails is reported to diag (when given) and the next step runs.
std::vector<std::string> GetTokens(std::string line, const std::string& delimiter, const bool& trim,
                                   const DiagSink& diag = nullptr);

// Waits for the process to end or for the time-out (milliseconds, -1 for no limit). True
// unless the wait itself failed (an unknown process); a time-out also gives true.
bool WaitForProcessExit(int32_t processId, int32_t timeoutMs);

} // namespace Module1
