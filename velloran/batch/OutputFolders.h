// The output folders of one batch, each read once: leftover temporaries of killed builds are
// removed from it, and a prompt file whose name differs only in letter case from another file
// of its folder is named (a voice service that ignores case may play the other one).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace batch {

class OutputFolders {
  public:
    // Called for each prompt file before it is built. The log line that names its case
    // variants, or empty when it has none.
    std::string notePrompt(const std::string& path);

  private:
    // Each folder's names: read at its first prompt, with the batch's prompt files added.
    std::map<std::string, std::vector<std::string>> names_;
};

} // namespace batch
