#include "Module1.h"

#include "Errors.h"
#include "Step.h"
#include "Text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <new>
#include <sys/wait.h>
#include <thread>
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
    if (processId <= 0)
        return false;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    auto pause = std::chrono::milliseconds(1);
    while (true) {
        // A child of this process is reaped; any other process is watched until it is gone.
        const pid_t r = ::waitpid(processId, nullptr, timeoutMs < 0 ? 0 : WNOHANG);
        if (r == processId)
            return true;
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno != ECHILD || ::kill(processId, 0) != 0))
            return false;
        if (timeoutMs >= 0 && Clock::now() >= deadline)
            return true;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

} // namespace Module1
