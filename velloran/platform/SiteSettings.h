// The site's own settings, kept in the settings store under the program's key: the rate the
// site's TTYs use, and whether the window reads each prompt back after building it. Also the
// baud rates as the program writes and reads them.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace platform {

// The rates the alphabet builder makes.
inline constexpr double kAlphabetRates[] = {45.45, 50, 75, 110};
// The rates TTYs use: 45.45 in the US, 50 elsewhere.
inline constexpr double kTtyRates[] = {45.45, 50};
inline constexpr double kDefaultTtyRate = 45.45;

// "45.45", "50", "110".
std::string rateText(double rate);
// One of the rates as a user writes it ("45.45", or "45" for it, "50"); nothing otherwise.
std::optional<double> parseRate(const std::string& text, std::span<const double> rates);
// The one of the rates that a measured rate is (within 2%); nothing when none is.
std::optional<double> nearestRate(double measured, std::span<const double> rates);

namespace settings {
constexpr const char* kKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Benchmoor\\Administration Tools\\Velloran\\Site";
constexpr const char* kTtyRateValue = "TTYRate";
constexpr const char* kVerifyValue = "VerifyPrompts";
} // namespace settings

// The stored TTY rate; the default when none is stored, or when the stored one is not a TTY
// rate or cannot be read.
double readTtyRate();
// Stores the rate; throws a RuntimeError naming the settings file when it cannot.
void writeTtyRate(double rate);
// Whether the window verifies prompts; off unless stored on.
bool readVerifyPrompts();
void writeVerifyPrompts(bool on);

} // namespace platform
