// File names matched without regard to case, as the programs' texts expect
// ("FIGS.WAV" finds FIGS.wav).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform {

// The path itself when it exists; otherwise the one entry of its folder whose name equals
// the last component without regard to ASCII case; otherwise the path unchanged. Reads the
// folder on every call.
std::string resolveFileNoCase(const std::string& path);

// The same lookup for one run over folders that do not change meanwhile: each folder is read
// once, on its first lookup (segjoin asks for the same few segment names hundreds of times; a
// conversion looks up every recording of a folder).
class NoCaseLookup {
  public:
    std::string resolve(const std::string& path);

  private:
    const std::vector<std::string>& namesIn(const std::string& folder);

    std::map<std::string, std::vector<std::string>> listings_; // empty when unreadable
};

} // namespace platform
