// segjoin ends with the program that started it: a run left behind by a killed velloran would
// otherwise put its output in place after a newer build of the same file.
#pragma once

namespace segjoin {

// When VELLORAN_PARENT_PID names the starting process: asks for SIGTERM when the parent
// ends, and ends the process at once (status 255, nothing written) when the parent is
// already another process. Called first, before anything is read or written.
void endWithParent();

} // namespace segjoin
