// Batch mode for the object's life: the main window's constructions write their diagnostic
// lines, indented under their row, into the batch log instead of the box.
//
// With overlapped runs (the CSV import) a prompt's last segjoin run goes on while the next row
// is read and its prompt prepared. That prompt then keeps the log lines written after its run
// started (its own last lines, then the next rows') until the run is reaped; its failure report
// and those lines are written then, so the log reads as if every run had been awaited in turn.
#pragma once

#include "BatchOutput.h"
#include "BatchRun.h"
#include "SegjoinRun.h"
#include "frmMain.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace batch {

class BatchMode final : public construction::BatchOutput {
  public:
    enum class Runs { Awaited, Overlapped };

    BatchMode(construction::frmMain& main, Runs runs);
    // Batch mode off; every run still going is awaited, its lines unwritten.
    ~BatchMode() override;
    BatchMode(const BatchMode&) = delete;
    BatchMode& operator=(const BatchMode&) = delete;

    // One line of the log: written now, or kept by the newest prompt whose run is going.
    // Throws a RuntimeError when it is written and that fails.
    void writeLine(const std::string& text);

    void DiagOutput(const std::string& line) override;
    bool takesLastRun() const override { return runs_ == Runs::Overlapped; }
    void lastRunStarted(construction::SegjoinRun run) override;

    // Builds one prompt through the main window. Nothing when its last run goes on: the prompt
    // then waits here for finishOldest().
    std::optional<PromptResult> build(const std::string& outputPath, const std::string& text);

    // Prompts whose run is going.
    size_t runsGoing() const { return going_.size(); }
    // True when a run that is going writes the file that the path names.
    bool isWriting(const std::string& path) const;
    using CountRow = std::function<void(PromptResult)>;
    // Awaits the oldest prompt's run and counts the prompt, then writes its run's failure
    // report and its kept lines. The prompt is counted even when its lines cannot be written.
    void finishOldest(const CountRow& count);
    // Awaits and counts every prompt whose run is going, writing nothing more: for a batch
    // whose rows ended on a failure.
    void finishAllUnlogged(const CountRow& count);

  private:
    struct RunningPrompt {
        construction::SegjoinRun run;
        construction::frmMain::Outcome outcome; // of the construction's other steps
        std::vector<std::string> lines;         // written since the run started
    };
    // Takes the oldest prompt, awaits its run, reads the file back when verifying, and counts
    // it; returns the prompt and its run's failure or read-back report, if any, for the log.
    std::pair<RunningPrompt, std::optional<std::string>> reapOldest(const CountRow& count);

    construction::frmMain& main_;
    Runs runs_;
    std::deque<RunningPrompt> going_;
};

} // namespace batch
