// Small sources kept open between their uses in one segjoin run, so that a segment file that
// comes hundreds of times is opened and read once. Only files that Sonalith holds in memory
// whole (under WAV_SMALL_FILE_BYTES) are kept: they hold no descriptor.
#pragma once

#include "sonalith.h"

#include <string>
#include <sys/types.h>
#include <unordered_map>

namespace segjoin {

class SourceCache {
  public:
    SourceCache() = default;
    SourceCache(const SourceCache&) = delete;
    SourceCache& operator=(const SourceCache&) = delete;
    ~SourceCache() { closeAll(); }

    // The source kept for the path, or null.
    HWAV find(const std::string& path) const;
    // Offers a source that was just copied: true when it is (or already was) kept for later
    // uses, false when the caller closes it.
    bool keep(const std::string& path, HWAV source, off_t size);
    // Closes every kept source (a release step); false when any close failed.
    bool closeAll();

  private:
    std::unordered_map<std::string, HWAV> kept_;
    off_t bytes_ = 0;
};

} // namespace segjoin
