// The process-wide batch log: where a batch's lines, and the diagnostic lines of the
// constructions it runs (see BatchMode), go while it has the log open.
#pragma once

#include "BatchLog.h"

namespace batch {

// The open batch log while a batch has it open; null otherwise.
extern BatchLog* nBatchLogFile;

} // namespace batch
