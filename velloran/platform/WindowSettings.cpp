/*
 * Keeps each window's geometry as raw bytes in the registry store, under the window's name. A
 * failed read looks like a missing value, whereas a failed write throws with the store's path.
 */
#include "WindowSettings.h"

#include "Errors.h"
#include "RegistryStore.h"

namespace platform {
namespace {
constexpr uint32_t kBinary = 3;
} // namespace

std::optional<std::vector<uint8_t>> readWindowGeometry(const std::string& window) {
    try {
        std::optional<RegistryData> data = RegistryStore().readValue(settings::kWindowsKey, window);
        // A value of another type is treated as missing, so its bytes never reach the caller as
        // geometry.
        if (!data || data->type != kBinary)
            return std::nullopt;
        return data->bytes;
    } catch (const RuntimeError&) {
        return std::nullopt; // an unreadable store reads as one without the setting
    }
}

void writeWindowGeometry(const std::string& window, const std::vector<uint8_t>& geometry) {
    RegistryStore store;
    try {
        store.createKey(settings::kWindowsKey);
        store.writeValue(settings::kWindowsKey, window, RegistryData{kBinary, geometry});
    } catch (const RuntimeError& e) {
        throw errorAt(e, store.path());
    }
}

} // namespace platform
