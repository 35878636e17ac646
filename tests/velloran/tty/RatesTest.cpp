/*
 * Checks the rate table and the helpers that parse, print, list and match rates. The same parser
 * is run against the full table and the site table, so a rate known to one can be refused by the
 * other.
 */
#include "Rates.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

TEST(RatesTest, theTableGivesEveryRateAndMarksTheTwoASitesTtysUse) {
    EXPECT_EQ(std::vector<double>(tty::kRates.begin(), tty::kRates.end()),
              (std::vector<double>{45.45, 50, 75, 110}));
    EXPECT_EQ(std::vector<double>(tty::kSiteRates.begin(), tty::kSiteRates.end()),
              (std::vector<double>{45.45, 50}));
    EXPECT_EQ(tty::kDefaultSiteRate, 45.45);
}

TEST(RatesTest, aRateIsReadAsAUserWritesItAndOnlyFromTheRatesAsked) {
    struct Case {
        const char* text;
        bool siteOnly;
        std::optional<double> rate;
    };
    // "45" stands for 45.45, yet "4", "45.4" and "50.0" find nothing, so neither a prefix nor an
    // equal number is enough.
    const Case cases[] = {
        {"45.45", false, 45.45},       {"45", false, 45.45},        {"50", true, 50},
        {"110", false, 110},           {"110", true, std::nullopt}, {"75", true, std::nullopt},
        {"45.4", false, std::nullopt}, {"4", false, std::nullopt},  {"", false, std::nullopt},
        {"50.0", false, std::nullopt},
    };
    for (const Case& c : cases) {
        std::span<const double> rates = c.siteOnly ? std::span<const double>(tty::kSiteRates)
                                                   : std::span<const double>(tty::kRates);
        EXPECT_EQ(tty::parseRate(c.text, rates), c.rate) << c.text;
    }
}

TEST(RatesTest, ratesAreWrittenAndListedAsTheMessagesShowThem) {
    EXPECT_EQ(tty::rateText(45.45), "45.45");
    EXPECT_EQ(tty::rateText(110), "110");
    EXPECT_EQ(tty::rateList(tty::kRates), "45.45, 50, 75 or 110");
    EXPECT_EQ(tty::rateList(tty::kRates, ", "), "45.45, 50, 75, 110");
    EXPECT_EQ(tty::rateList(tty::kSiteRates), "45.45 or 50");
    // A measured rate is one of the table's within 2%, else none.
    EXPECT_EQ(tty::nearestRate(46.2, tty::kRates), 45.45);
    // 60 is 10 from 50 and 15 from 75, 20% of either, so no entry is near enough; 46.2 is about
    // 1.7% from 45.45.
    EXPECT_EQ(tty::nearestRate(60, tty::kRates), std::nullopt);
}

} // namespace
