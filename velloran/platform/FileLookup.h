// File names matched without regard to case, as the programs' texts expect
// ("FIGS.WAV" finds FIGS.wav).
#pragma once

#include <string>

namespace platform {

// The path itself when it exists; otherwise the one entry of its folder whose name equals
// the last component without regard to ASCII case; otherwise the path unchanged.
std::string resolveFileNoCase(const std::string& path);

// From now on resolveFileNoCase reads each folder once and keeps its names for the rest of
// the process. For short runs whose folders do not change meanwhile (segjoin asks for the
// same few names hundreds of times).
void keepFolderListings();

// Stops keeping listings and forgets those kept: each lookup reads its folder again.
void forgetFolderListings();

} // namespace platform
