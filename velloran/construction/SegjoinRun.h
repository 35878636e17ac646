// One segjoin run, started and not yet awaited. A construction awaits its runs at once, except
// that a batch may take over its last run and await it later (see BatchOutput). A run that was
// never awaited is awaited when its object goes: no run outlives its owner.
#pragma once

#include "Process.h"

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace construction {

class SegjoinRun {
  public:
    // Starts argv (segjoin's full path, its sources, its destination last) and does not wait.
    // Throws a RuntimeError when it cannot start.
    explicit SegjoinRun(const std::vector<std::string>& argv);
    SegjoinRun(SegjoinRun&& other) noexcept;
    SegjoinRun& operator=(SegjoinRun&& other) noexcept;
    SegjoinRun(const SegjoinRun&) = delete;
    SegjoinRun& operator=(const SegjoinRun&) = delete;
    ~SegjoinRun();

    // Waits for the run; throws a RuntimeError (1002, naming the destination and why: segjoin's
    // last message, else how it ended) when it did not build its destination, and
    // platform::Stopped when a stop request ended it. Once only.
    void wait();

    const std::string& output() const { return output_; }
    // True when the run writes the file that the path names: the same folder and a name equal
    // without regard to ASCII case, as segjoin matches its destination.
    bool writes(const std::string& path) const;

    // segjoin's last message that is not a progress record, without its "segjoin: " prefix;
    // empty when it wrote none. Complete once the run was awaited.
    const std::string& lastMessage() const { return lastMessage_; }

  private:
    void takeOutput(std::string_view bytes);
    platform::HiddenOutcome await();

    platform::HiddenChild child_;
    std::string output_;
    std::string partialLine_; // segjoin's output since its last line end, kept short
    std::string lastMessage_;
};

// The reason a segjoin run gives for its failure: its last message, or else "exit status N",
// "ended by SIGKILL".
std::string segjoinFailureReason(const std::string& lastMessage,
                                 const platform::HiddenOutcome& outcome);

} // namespace construction
