// The token splitter on arbitrary lines, as a text file hands them over (decoded, one line).
#include "FuzzSupport.h"
#include "Module1.h"
#include "Text.h"
#include "TextFile.h"

#include <string>
#include <vector>

namespace {

bool hasAny(const std::string& s, const std::vector<std::string>& needles) {
    for (const std::string& n : needles)
        if (s.find(n) != std::string::npos)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line =
        platform::decodeText(std::string(reinterpret_cast<const char*>(data), size));
    const std::vector<std::string> raw = Module1::GetTokens(line, ",", false);
    const std::vector<std::string> trimmed = Module1::GetTokens(line, ",", true);

    // Trimming changes the fields, never how many there are.
    FUZZ_CHECK(raw.size() == trimmed.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        FUZZ_CHECK(trimmed[i] == platform::trimSpaces(raw[i]));
        // Every quote is gone, the typographic ones too.
        FUZZ_CHECK(!hasAny(raw[i], {"\"", "\xE2\x80\x9C", "\xE2\x80\x9D"}));
    }

    // Without quotes and without '#' (the splitter's marker "#@#" is a delimiter too, and a
    // "#@" before a comma runs into the marker that stands for the comma) a line is cut at
    // every comma and nothing else: the fields joined with commas give the line back.
    if (!line.empty() && !hasAny(line, {"\"", "\xE2\x80\x9C", "\xE2\x80\x9D", "#"})) {
        std::string joined;
        for (size_t i = 0; i < raw.size(); ++i)
            joined += (i ? "," : "") + raw[i];
        FUZZ_CHECK(joined == line);
    }
    return 0;
}
