#include "BatchMode.h"

#include "BatchState.h"
#include "Errors.h"

namespace batch {
namespace {

// A construction's lines stand indented under their row.
std::string indented(const std::string& line) {
    return "    " + line;
}

} // namespace

BatchMode::BatchMode(construction::frmMain& main, Runs runs) : main_(main), runs_(runs) {
    main_.setBatchOutput(this);
}

BatchMode::~BatchMode() {
    main_.setBatchOutput(nullptr);
    going_.clear(); // each run is awaited as it goes
}

void BatchMode::writeLine(const std::string& text) {
    if (!going_.empty()) {
        going_.back().lines.push_back(text);
        return;
    }
    WriteLogLine(text);
}

void BatchMode::DiagOutput(const std::string& line) {
    writeLine(indented(line));
}

void BatchMode::lastRunStarted(construction::SegjoinRun run) {
    going_.push_back(RunningPrompt{std::move(run), {}, {}});
}

std::optional<PromptResult> BatchMode::build(const std::string& outputPath,
                                             const std::string& text) {
    const size_t before = going_.size();
    const PromptResult result = BuildPrompt(main_, outputPath, text);
    if (going_.size() == before)
        return result;
    going_.back().outcome = main_.lastOutcome();
    return std::nullopt;
}

bool BatchMode::isWriting(const std::string& path) const {
    for (const RunningPrompt& prompt : going_)
        if (prompt.run.writes(path))
            return true;
    return false;
}

std::pair<BatchMode::RunningPrompt, std::optional<std::string>>
BatchMode::reapOldest(const CountRow& count) {
    RunningPrompt prompt = std::move(going_.front());
    going_.pop_front();
    std::optional<std::string> report;
    try {
        prompt.run.wait();
        prompt.outcome.built = true;
        main_.batchWrote(prompt.run.output());
    } catch (const platform::RuntimeError& e) {
        // The same report as for a run that the construction awaited itself.
        prompt.outcome.failed = true;
        report = construction::frmMain::constructErrorReport(e);
    }
    if (!report)
        report = construction::frmMain::readBackReport(prompt.outcome);
    count(ResultOf(prompt.outcome));
    return {std::move(prompt), std::move(report)};
}

void BatchMode::finishOldest(const CountRow& count) {
    auto [prompt, report] = reapOldest(count);
    // The oldest prompt's lines come before any a later prompt keeps: straight to the log, its
    // report where the construction would have written it, before its later lines.
    if (report)
        WriteLogLine(indented(*report));
    for (const std::string& line : prompt.lines)
        WriteLogLine(line);
}

void BatchMode::finishAllUnlogged(const CountRow& count) {
    while (!going_.empty())
        reapOldest(count);
}

} // namespace batch
