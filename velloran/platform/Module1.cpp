#include "Module1.h"

#include "Errors.h"
#include "Process.h"
#include "Step.h"
#include "Text.h"

#include <new>
#include <utility>

namespace Module1 {
namespace {

// Stands for a splitting delimiter while a line is taken apart.
const std::string Marker = "#@#";

// The typographic double quotes as UTF-8 (Windows-1252 bytes 147 and 148 decode to these).
const std::string LeftDoubleQuote = "\xE2\x80\x9C";
const std::string RightDoubleQuote = "\xE2\x80\x9D";

// Puts the delimiter back for every marker between each pair of quotes. An opening quote
// without a closing one protects nothing.
void restoreQuotedDelimiters(std::string& line, const std::string& delimiter) {
    size_t open = line.find('"');
    while (open != std::string::npos) {
        size_t close = line.find('"', open + 1);
        if (close == std::string::npos)
            return;
        size_t pos = line.find(Marker, open + 1);
        while (pos != std::string::npos && pos + Marker.size() <= close) {
            line.replace(pos, Marker.size(), delimiter);
            close = close - Marker.size() + delimiter.size();
            pos = line.find(Marker, pos + delimiter.size());
        }
        open = line.find('"', close + 1);
    }
}

} // namespace

std::vector<std::string> GetTokens(std::string line, const std::string& delimiter, const bool& trim,
                                   const DiagSink& diag) {
    // A failed step is reported and the next step runs all the same.
    auto runStep = [&diag](auto&& body) {
        platform::runStep(
            [&diag](const platform::RuntimeError& e) {
                if (diag)
                    diag("(error) in GetTokens function: " + e.detail() +
                         " number=" + std::to_string(e.number()));
            },
            body);
    };
    std::vector<std::string> fields;
    runStep([&] { line = platform::replaceAllNoCase(line, delimiter, Marker); });
    runStep([&] {
        line = platform::replaceAll(line, LeftDoubleQuote, "\"");
        line = platform::replaceAll(line, RightDoubleQuote, "\"");
    });
    runStep([&] { restoreQuotedDelimiters(line, delimiter); });
    runStep([&] { line = platform::replaceAll(line, "\"", ""); });
    runStep([&] {
        if (line.empty())
            return;
        for (size_t start = 0;;) {
            size_t hit = line.find(Marker, start);
            fields.push_back(line.substr(start, hit == std::string::npos ? hit : hit - start));
            if (hit == std::string::npos)
                break;
            start = hit + Marker.size();
        }
    });
    if (trim)
        runStep([&] {
            for (auto& field : fields)
                field = platform::trimSpaces(field);
        });
    return fields;
}

bool WaitForProcessExit(int32_t processId, int32_t timeoutMs) {
    return platform::waitForProcess(processId, timeoutMs).waited;
}

} // namespace Module1
