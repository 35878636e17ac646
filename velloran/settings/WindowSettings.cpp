/*
 * Keeps each window's geometry as one opaque binary value named after the window; reading hides
 * store errors, writing reports them.
 */
#include "WindowSettings.h"

#include "Errors.h"
#include "RegistryStore.h"

namespace settings {
namespace {
constexpr uint32_t kBinary = 3;
} // namespace

std::optional<std::vector<uint8_t>> readWindowGeometry(const std::string& window) {
    try {
        std::optional<RegistryData> data = RegistryStore().readValue(kWindowsKey, window);
        // A value of another type counts as absent, so its bytes are never handed out as geometry.
        if (!data || data->type != kBinary)
            return std::nullopt;
        return data->bytes;
    } catch (const platform::RuntimeError&) {
        return std::nullopt; // an unreadable store reads as one without the setting
    }
}

void writeWindowGeometry(const std::string& window, const std::vector<uint8_t>& geometry) {
    // Outside the try, because the handler needs its path.
    RegistryStore store;
    try {
        store.createKey(kWindowsKey);
        store.writeValue(kWindowsKey, window, RegistryData{kBinary, geometry});
    } catch (const platform::RuntimeError& e) {
        throw platform::errorAt(e, store.path());
    }
}

} // namespace settings
