// File names matched without regard to case, as the programs' texts expect
// ("FIGS.WAV" finds FIGS.wav).
#pragma once

#include <string>

namespace platform {

// The path itself when it exists; otherwise the one entry of its folder whose name equals
// the last component without regard to ASCII case; otherwise the path unchanged.
std::string resolveFileNoCase(const std::string& path);

} // namespace platform
