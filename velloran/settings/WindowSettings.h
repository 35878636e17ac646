// Where the user left a window: its geometry as the window toolkit saves it, kept per user in
// the settings store under the program's own key, one binary value per window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace settings {

constexpr const char* kWindowsKey = "HKEY_CURRENT_USER\\Software\\Velloran\\Windows";

// The stored geometry of the window of that name; nothing when none is stored, when it is not
// a binary value, or when the store cannot be read.
std::optional<std::vector<uint8_t>> readWindowGeometry(const std::string& window);
// Stores it; throws a RuntimeError naming the settings file when it cannot.
void writeWindowGeometry(const std::string& window, const std::vector<uint8_t>& geometry);

} // namespace settings
