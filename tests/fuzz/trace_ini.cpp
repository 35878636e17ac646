// segjoin's trace settings (trace.ini) of arbitrary contents: the trace facility starts and
// ends on them without crash or leak, and a level written into the file reads back.
#include "FuzzSupport.h"
#include "ProfileFile.h"
#include "grellon.h"

#include <cstdlib>
#include <string>

namespace {
char module; // any stable address names the calling module
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("SEGJOIN_TRACE_INI", fuzz::scratchFile("trace.ini").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::scratchFile("trace.ini");
    fuzz::writeFile(path, data, size);

    const grellon::ProfileFile ini(path);
    FUZZ_CHECK(grellon::traceSettingsPath() == path);
    ini.readInt("TRACE", "Level", 0);
    FUZZ_CHECK(ini.readString("TRACE", "OutputTo", "", 16).size() <= 16);

    // Tracing at a level kept low enough that nothing is printed.
    if (HTRACE trace = TraceInit(TRACE_VERSION, &module)) {
        TraceSetLevel(trace, 0);
        TracePrintf(trace, 5, "%s", "not shown");
        FUZZ_CHECK(TraceTerm(trace) == 0);
    }

    // Setting the level keeps the rest of the file and reads back.
    FUZZ_CHECK(ini.writeString("TRACE", "Level", "3"));
    FUZZ_CHECK(ini.readInt("TRACE", "Level", 0) == 3);
    FUZZ_CHECK(ini.writeString("Trace", "OutputTo", "Console"));
    FUZZ_CHECK(ini.readString("TRACE", "OUTPUTTO", "", 16) == "Console");
    FUZZ_CHECK(ini.readInt("TRACE", "Level", 0) == 3);
    return 0;
}
