// The one table of TTY rates: what the alphabet builder makes, what the decoder tries, what the
// settings and the command line accept, and which of them a site's TTYs may use.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace tty {

struct Rate {
    double baud;         // bits per second
    const char* ticName; // the rate in the tic files' names: marktic<ticName>baud.wav
    bool siteMayUse;     // a site's TTYs use it: 45.45 in the US, 50 elsewhere
};

// Slowest first.
inline constexpr Rate kRateTable[] = {
    {45.45, "45", true},
    {50, "50", true},
    {75, "75", false},
    {110, "110", false},
};

// Every rate of the table, slowest first.
inline constexpr auto kRates = [] {
    std::array<double, std::size(kRateTable)> rates{};
    for (size_t i = 0; i < rates.size(); ++i)
        rates[i] = kRateTable[i].baud;
    return rates;
}();

// The rates a site's TTYs may use, slowest first.
inline constexpr auto kSiteRates = [] {
    constexpr size_t count = [] {
        size_t n = 0;
        for (const Rate& r : kRateTable)
            n += r.siteMayUse ? 1 : 0;
        return n;
    }();
    std::array<double, count> rates{};
    size_t i = 0;
    for (const Rate& r : kRateTable)
        if (r.siteMayUse)
            rates[i++] = r.baud;
    return rates;
}();

inline constexpr double kDefaultSiteRate = 45.45;

// "45.45", "50", "110".
std::string rateText(double rate);
// One of the rates as a user writes it ("45.45", or "45" for it, "50"); nothing otherwise.
std::optional<double> parseRate(const std::string& text, std::span<const double> rates);
// The one of the rates that a measured rate is (within 2%); nothing when none is.
std::optional<double> nearestRate(double measured, std::span<const double> rates);
// The rates as a user writes them, for a usage message: "45.45, 50, 75 or 110".
std::string rateList(std::span<const double> rates, const char* lastJoin = " or ");

} // namespace tty
