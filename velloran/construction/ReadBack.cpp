/*
 * Decodes a built prompt at the site's rate and compares it with what the encoder sent. The rates
 * are checked first; then both texts pass through ComparableText, so differences in case and
 * spacing do not count.
 */
#include "ReadBack.h"

#include "Errors.h"
#include "Listen.h"
#include "Rates.h"
#include "Text.h"

#include <algorithm>
#include <cmath>

namespace construction {

std::string NotSentLine(const std::vector<std::string>& unsent) {
    std::vector<std::string> once;
    for (const std::string& c : unsent)
        if (std::find(once.begin(), once.end(), c) == once.end())
            once.push_back(c);
    std::string line = text::kNotSent;
    for (size_t i = 0; i < once.size(); ++i)
        line += (i ? " " : "") + once[i];
    return line;
}

std::string ComparableText(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : platform::toUpper(text)) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // The blank is only noted here and written before the next visible character, so
            // leading and trailing ones vanish: " A \r\n B " becomes "A B".
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::optional<std::string> ReadBackReport(const ReadBackCheck& check) {
    // A built rate of 0 skips this test. At a site rate of 45.45 the tolerance is 0.909, so a set
    // built at 50, which is 4.55 away, is reported without decoding the file.
    if (check.builtRate > 0 && std::fabs(check.builtRate - check.rate) > check.rate * 0.02)
        return text::kTtyReads + std::string(text::kGarbage) + tty::rateText(check.builtRate) +
               " baud, the site's TTYs use " + tty::rateText(check.rate) + " baud)";
    listen::DecodeOptions options;
    options.rate = check.rate;
    std::string decoded;
    try {
        decoded = listen::decodeFile(check.path, options).text;
    } catch (const platform::RuntimeError& e) {
        return text::kCannotReadBack + e.detail();
    } catch (const std::exception& e) {
        return text::kCannotReadBack + std::string(e.what());
    }
    const std::string reads = ComparableText(decoded);
    if (reads == ComparableText(check.expected))
        return std::nullopt;
    return text::kTtyReads + (reads.empty() ? std::string(text::kNothing) : reads);
}

} // namespace construction
