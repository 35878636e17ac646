// The process-wide batch flag and batch log: while a batch runs, diagnostic lines go to the
// log instead of the main window.
#pragma once

#include "BatchLog.h"

namespace construction {

extern bool bBatchMode;
// The open batch log while a batch has it open; null otherwise.
extern BatchLog* nBatchLogFile;

} // namespace construction
