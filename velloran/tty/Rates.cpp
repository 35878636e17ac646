/*
 * Writes, reads and matches rates against the list the caller passes. parseRate and rateList both
 * spell a rate through rateText, so a rate shown in a list parses back from the same text.
 */
#include "Rates.h"

#include <cmath>
#include <cstdio>

namespace tty {

std::string rateText(double rate) {
    char text[32];
    if (std::fabs(rate - std::round(rate)) < 0.005)
        std::snprintf(text, sizeof text, "%.0f", rate);
    else
        std::snprintf(text, sizeof text, "%.2f", rate);
    return text;
}

std::optional<double> parseRate(const std::string& text, std::span<const double> rates) {
    for (double rate : rates) {
        const std::string written = rateText(rate);
        // A whole rate has no point: find gives npos and substr the full text.
        if (text == written || text == written.substr(0, written.find('.')))
            return rate;
    }
    return std::nullopt;
}

std::optional<double> nearestRate(double measured, std::span<const double> rates) {
    // The first match wins; the bands of 45.45 (up to 46.359) and 50 (from 49) do not meet, so 47
    // gives nothing.
    for (double rate : rates)
        if (std::fabs(measured - rate) <= rate * 0.02)
            return rate;
    return std::nullopt;
}

std::string rateList(std::span<const double> rates, const char* lastJoin) {
    std::string list;
    for (size_t i = 0; i < rates.size(); ++i) {
        if (i > 0)
            list += i + 1 == rates.size() ? lastJoin : ", ";
        list += rateText(rates[i]);
    }
    return list;
}

} // namespace tty
