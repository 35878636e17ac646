#include "SourceCache.h"

namespace segjoin {
namespace {

// Together the kept sources take at most this much memory, and are at most this many.
constexpr off_t kKeptBytes = 8 * 1024 * 1024;
constexpr size_t kKeptSources = 256;

} // namespace

HWAV SourceCache::find(const std::string& path) const {
    const auto it = kept_.find(path);
    return it == kept_.end() ? nullptr : it->second;
}

bool SourceCache::keep(const std::string& path, HWAV source, off_t size) {
    if (find(path) == source)
        return true;
    if (size < 0 || size >= WAV_SMALL_FILE_BYTES || bytes_ + size > kKeptBytes ||
        kept_.size() >= kKeptSources || kept_.count(path) != 0)
        return false;
    kept_.emplace(path, source);
    bytes_ += size;
    return true;
}

bool SourceCache::closeAll() {
    bool ok = true;
    for (auto& [path, source] : kept_)
        ok = WavClose(source) == 0 && ok;
    kept_.clear();
    bytes_ = 0;
    return ok;
}

} // namespace segjoin
