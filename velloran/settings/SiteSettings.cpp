/*
 * Turns two site settings into typed bytes in the store and back. Reads fall back to a default
 * when the store throws or holds nothing usable, while writes create the key before the value and
 * pass a failure on with the store's path added.
 */
#include "SiteSettings.h"

#include "Errors.h"
#include "Rates.h"
#include "RegistryStore.h"

namespace settings {
namespace {

using platform::RuntimeError;

constexpr uint32_t kString = 1;
constexpr uint32_t kNumber = 4;

std::optional<RegistryData> readSetting(const char* name) {
    try {
        return RegistryStore().readValue(kKey, name);
    } catch (const RuntimeError&) {
        return std::nullopt; // an unreadable store reads as one without the setting
    }
}

void writeSetting(const char* name, const RegistryData& data) {
    // Declared outside the try so that the handler can still ask it for its path.
    RegistryStore store;
    try {
        store.createKey(kKey);
        store.writeValue(kKey, name, data);
    } catch (const RuntimeError& e) {
        throw platform::errorAt(e, store.path());
    }
}

} // namespace

double readTtyRate() {
    const std::optional<RegistryData> data = readSetting(kTtyRateValue);
    if (!data || data->bytes.empty())
        return tty::kDefaultSiteRate;
    std::string text(data->bytes.begin(), data->bytes.end());
    // Drops the terminating null that writeTtyRate appends, which would otherwise reach parseRate
    // as part of the text.
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return tty::parseRate(text, tty::kSiteRates).value_or(tty::kDefaultSiteRate);
}

void writeTtyRate(double rate) {
    const std::string text = tty::rateText(rate);
    RegistryData data{kString, {text.begin(), text.end()}};
    data.bytes.push_back(0);
    writeSetting(kTtyRateValue, data);
}

bool readVerifyPrompts() {
    const std::optional<RegistryData> data = readSetting(kVerifyValue);
    if (!data)
        return false;
    // Neither type nor length is checked: 0, 0, 1 reads as on, no bytes as off.
    for (uint8_t b : data->bytes)
        if (b != 0)
            return true;
    return false;
}

void writeVerifyPrompts(bool on) {
    writeSetting(kVerifyValue, RegistryData{kNumber, {on ? uint8_t(1) : uint8_t(0), 0, 0, 0}});
}

} // namespace settings
