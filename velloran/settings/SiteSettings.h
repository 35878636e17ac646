// The site's own settings, kept in the settings store under the program's key: the rate the
// site's TTYs use, and whether the window reads each prompt back after building it.
#pragma once

namespace settings {

constexpr const char* kKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Benchmoor\\Administration Tools\\Velloran\\Site";
constexpr const char* kTtyRateValue = "TTYRate";
constexpr const char* kVerifyValue = "VerifyPrompts";

// The stored TTY rate; the default when none is stored, or when the stored one is not a rate a
// site may use or cannot be read.
double readTtyRate();
// Stores the rate; throws a RuntimeError naming the settings file when it cannot.
void writeTtyRate(double rate);
// Whether the window verifies prompts; off unless stored on.
bool readVerifyPrompts();
void writeVerifyPrompts(bool on);

} // namespace settings
