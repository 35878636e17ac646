// Translating prompt texts: the two filters over a typical dictionary, against a reference
// ASCII-only search-and-replace run in the same process.
#include "Text.h"
#include "Translation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>

namespace {

// One copy of the sentence is 127 characters, so the loop stops at 16 copies, 2032 characters.
std::string promptText() {
    std::string text;
    while (text.size() < 2000)
        text += " THANK YOU FOR CALLING THE COUNTY HELP LINE. PLS HOLD, OR PRESS 1 FOR EXT 200 & "
                "LEAVE A MSG IN OUR VM; OUR DEPT HRS ARE 8 TO 5.";
    return text;
}

// Fills the two vectors in parallel: values[i] replaces keys[i]. Five rounds over 20 words give
// 100 pairs.
void table(std::vector<std::string>& keys, std::vector<std::string>& values) {
    const char* words[] = {"VM",   "VMAIL", "MSG", "MSGS", "EXT", "PLS", "ASAP",
                           "DEPT", "ACCT",  "HRS", "TEL",  "DR",  "ST",  "AVE",
                           "BLVD", "MR",    "MRS", "APT",  "NO",  "INFO"};
    for (int round = 0; round < 5; ++round)
        for (const char* w : words) {
            // Round 0 adds the bare word, later rounds VM1 to VM4. The numbered keys occur nowhere
            // in the prompt, so they cost a full search without a hit.
            keys.push_back(std::string(w) + (round ? std::to_string(round) : ""));
            values.push_back("REPLACEMENT");
        }
}

// Reference: a plain ASCII case-insensitive replace of every key.
std::string referenceReplace(std::string text, const std::vector<std::string>& keys,
                             const std::vector<std::string>& values) {
    // Only the text's character is uppercased, so a key must already be in capitals to match.
    auto eq = [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; };
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string out;
        auto pos = text.begin();
        while (true) {
            // Keys must not be empty: an empty one would match at pos without moving it forward.
            // Matches inside words count too, so AVE turns LEAVE into LEREPLACEMENT.
            auto hit = std::search(pos, text.end(), keys[i].begin(), keys[i].end(), eq);
            out.append(pos, hit);
            if (hit == text.end())
                break;
            out += values[i];
            pos = hit + static_cast<std::ptrdiff_t>(keys[i].size());
        }
        // The next key searches this result, including text inserted for earlier keys.
        text = std::move(out);
    }
    return text;
}

void BM_Translation_Reference(benchmark::State& state) {
    std::vector<std::string> keys, values;
    table(keys, values);
    const std::string text = promptText();
    // The table and text are built before this loop, so only the replacing is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(referenceReplace(text, keys, values));
}

void BM_Translation_CharReplacementFilter(benchmark::State& state) {
    std::vector<std::string> keys, values;
    table(keys, values);
    const std::string text = promptText();
    for (auto _ : state)
        benchmark::DoNotOptimize(translation::charReplacementFilter(keys, values, text));
}

void BM_Translation_DictionaryFilter(benchmark::State& state) {
    std::vector<std::string> keys, values;
    table(keys, values);
    const std::string text = promptText();
    for (auto _ : state)
        benchmark::DoNotOptimize(translation::dictionaryFilter(keys, values, text));
}

// The three share one time unit because the reporter divides their unit-adjusted times directly.
BENCHMARK(BM_Translation_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Translation_CharReplacementFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Translation_DictionaryFilter)->Unit(benchmark::kMicrosecond);

} // namespace
