#include "Step.h"
#include "Text.h"
#include "Translation.h"

#include <algorithm>

namespace translation {
namespace {

constexpr const char* kSkipValue = "<skip>";
constexpr const char* kSpaceValue = "<space>";
constexpr const char* kRemoveValue = "<remove>";

// Replaces a single-word key where it stands as a whole word, or as a whole word followed by
// one of , . ? (the mark stays behind the replacement). The text is split at every single
// space, so runs of spaces and a leading space come back unchanged.
std::string replaceWord(const std::string& text, const std::string& key, const std::string& value) {
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (true) {
        size_t end = text.find(' ', start);
        std::string word = text.substr(start, end == std::string::npos ? end : end - start);
        const char last = word.empty() ? '\0' : word.back();
        if (last == ',' || last == '.' || last == '?') {
            if (platform::equalsNoCase(word.substr(0, word.size() - 1), key))
                word = platform::replaceAllNoCase(word, key, value);
        } else if (platform::equalsNoCase(word, key)) {
            word = value;
        }
        out += word;
        if (end == std::string::npos)
            break;
        out += ' ';
        start = end + 1;
    }
    return out;
}

// The report of the caller, which may have none: failures then pass unreported.
auto reportTo(const FailureReport& report) {
    return [&report](const platform::RuntimeError& e) {
        if (report)
            report(e);
    };
}

} // namespace

std::string dictionaryFilter(const std::vector<std::string>& keys,
                             const std::vector<std::string>& values, const std::string& text,
                             const FailureReport& report) {
    std::string working = platform::toUpper(text);
    const size_t count = std::min(keys.size(), values.size());
    for (size_t i = 0; i < count; ++i) {
        bool skip = false;
        platform::runStep(reportTo(report), [&] {
            const std::string& key = keys[i];
            const std::string& value = values[i];
            // The special values look at the text passed in, not at what earlier entries made.
            if (platform::equalsNoCase(value, kSkipValue)) {
                skip = platform::containsNoCase(text, key);
            } else if (platform::equalsNoCase(value, kSpaceValue)) {
                if (platform::containsNoCase(text, key))
                    working = platform::replaceAllNoCase(working, key, " ");
            } else if (platform::equalsNoCase(value, kRemoveValue)) {
                if (platform::containsNoCase(text, key))
                    working = platform::replaceAllNoCase(working, key, "");
            } else if (key.find(' ') != std::string::npos) {
                working = platform::replaceAllNoCase(working, key, value);
            } else if (platform::containsNoCase(working, key)) {
                // Only a text that holds the key somewhere can hold it as a word.
                working = replaceWord(working, key, value);
            }
        });
        if (skip)
            return kSkipMarker;
    }
    return working;
}

std::string charReplacementFilter(const std::vector<std::string>& keys,
                                  const std::vector<std::string>& values, const std::string& text,
                                  const FailureReport& report) {
    std::string working = platform::toUpper(text);
    const size_t count = std::min(keys.size(), values.size());
    for (size_t i = 0; i < count; ++i) {
        platform::runStep(reportTo(report), [&] {
            const std::string& key = keys[i];
            const std::string& value = values[i];
            if (platform::equalsNoCase(value, kSpaceValue)) {
                if (platform::containsNoCase(text, key))
                    working = platform::replaceAllNoCase(working, key, " ");
            } else if (platform::equalsNoCase(value, kRemoveValue)) {
                if (platform::containsNoCase(text, key))
                    working = platform::replaceAllNoCase(working, key, "");
            } else {
                // Also rewrites what earlier entries put into the text.
                working = platform::replaceAllNoCase(working, key, value);
            }
        });
    }
    return working;
}

} // namespace translation
