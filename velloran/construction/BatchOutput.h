// What a batch gives the constructions it runs. While one is set (frmMain::setBatchOutput) the
// construct command is in batch mode: its diagnostic lines go here instead of into the box, it
// leaves the box, the clipboard and the closing box alone, and it may hand over its last
// segjoin run instead of awaiting it.
#pragma once

#include "SegjoinRun.h"

#include <string>

namespace construction {

class BatchOutput {
  public:
    virtual ~BatchOutput() = default;

    // One diagnostic line of a construction. Throws a RuntimeError when it cannot be kept.
    virtual void DiagOutput(const std::string& line) = 0;
    // True when the batch takes over a construction's last segjoin run, one that made no chunk
    // files, and awaits it itself.
    virtual bool takesLastRun() const = 0;
    // Receives that run as soon as it has started: the construction's later lines come after
    // it, and its failure is reported before them.
    virtual void lastRunStarted(SegjoinRun run) = 0;
};

} // namespace construction
