/*
 * Turns baud rates into text and back, and keeps two site settings in the registry store. Reading
 * goes through readSetting, so a RuntimeError ends in the setting's default; writing goes through
 * writeSetting, which creates the key before the value and passes failures on with the store's
 * path. The TTY rate is stored as rateText writes it and read back by parseRate, so a change to
 * the text form affects stored values too.
 */
#include "SiteSettings.h"

#include "Errors.h"
#include "RegistryStore.h"

#include <cmath>
#include <cstdio>

namespace platform {
namespace {

constexpr uint32_t kString = 1;
constexpr uint32_t kNumber = 4;

std::optional<RegistryData> readSetting(const char* name) {
    try {
        return RegistryStore().readValue(settings::kKey, name);
    } catch (const RuntimeError&) {
        return std::nullopt; // an unreadable store reads as one without the setting
    }
}

void writeSetting(const char* name, const RegistryData& data) {
    RegistryStore store;
    try {
        store.createKey(settings::kKey);
        store.writeValue(settings::kKey, name, data);
    } catch (const RuntimeError& e) {
        throw errorAt(e, store.path());
    }
}

} // namespace

std::string rateText(double rate) {
    char text[32];
    // A rate within 0.005 of a whole number loses its decimals: 50 gives "50", while 45.45 lies
    // 0.45 from 45 and gives "45.45".
    if (std::fabs(rate - std::round(rate)) < 0.005)
        std::snprintf(text, sizeof text, "%.0f", rate);
    else
        std::snprintf(text, sizeof text, "%.2f", rate);
    return text;
}

std::optional<double> parseRate(const std::string& text, std::span<const double> rates) {
    for (double rate : rates) {
        const std::string written = rateText(rate);
        // For a rate written without a point, find gives npos and substr returns the whole text,
        // so "50" matches only itself, while 45.45 matches both "45.45" and "45".
        if (text == written || text == written.substr(0, written.find('.')))
            return rate;
    }
    return std::nullopt;
}

std::optional<double> nearestRate(double measured, std::span<const double> rates) {
    for (double rate : rates)
        if (std::fabs(measured - rate) <= rate * 0.02)
            return rate;
    return std::nullopt;
}

double readTtyRate() {
    const std::optional<RegistryData> data = readSetting(settings::kTtyRateValue);
    if (!data || data->bytes.empty())
        return kDefaultTtyRate;
    std::string text(data->bytes.begin(), data->bytes.end());
    // writeTtyRate stores a closing NUL, which has to go because parseRate compares whole strings.
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return parseRate(text, kTtyRates).value_or(kDefaultTtyRate);
}

void writeTtyRate(double rate) {
    const std::string text = rateText(rate);
    RegistryData data{kString, {text.begin(), text.end()}};
    data.bytes.push_back(0);
    writeSetting(settings::kTtyRateValue, data);
}

bool readVerifyPrompts() {
    const std::optional<RegistryData> data = readSetting(settings::kVerifyValue);
    if (!data)
        return false;
    // One nonzero byte anywhere means on, whatever the value's type or length; a value with no
    // bytes reads as off.
    for (uint8_t b : data->bytes)
        if (b != 0)
            return true;
    return false;
}

void writeVerifyPrompts(bool on) {
    writeSetting(settings::kVerifyValue,
                 RegistryData{kNumber, {on ? uint8_t(1) : uint8_t(0), 0, 0, 0}});
}

} // namespace platform
