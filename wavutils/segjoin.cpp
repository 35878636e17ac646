// segjoin: joins WAV files end to end.
//   segjoin <srcfile1> [<srcfile2>...] <dstfile>
// The destination takes the audio format of the first source. Exit status 0 when every
// step succeeded, -1 otherwise.
//
// The destination is written under a temporary name and takes its place only when every
// source was copied: a failed run leaves an existing destination as it was. A replaced file
// keeps its mode, and its owner and group where the system allows it. Where the destination's
// folder takes no new file but the destination takes writes, the finished output is copied
// over it in place. The temporary (".NAME.replacing" beside the destination) is removed when
// the run is ended by SIGINT or SIGTERM, and a leftover of a run that was killed outright is
// removed by the next run of the same destination.
//
// The destination is the name given, exactly; the sources are found in any letter case.
#include "InterruptCleanup.h"
#include "ParentWatch.h"
#include "ReplaceFile.h"
#include "SourceCache.h"
#include "SourceList.h"
#include "grellon.h"
#include "sonalith.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

const char kSourceName[] = "wavutils/segjoin";

// Stands for the program's own module handle wherever an interface asks for one.
char g_module;

// Trace positions: one number per failure point.
enum Position : unsigned {
    kOpenFirst = 44,
    kGetFormat = 50,
    kCreateDest = 55,
    kCopyFirst = 64,
    kOpenLater = 83,
    kCopyLater = 90,
    kCloseLater = 98,
    kFreeFormat = 108,
    kCloseFirst = 116,
    kCloseDest = 124,
};

void tracePosition(Position position) {
    TracePrintf(nullptr, 3, "%s(%u) : *** TracePosition\n", kSourceName,
                static_cast<unsigned>(position));
}

// Whether the finished output is flushed to the disk before it takes the old file's place.
// Off: it made each run about a third slower (60 segments: 38 ms against 28). Without it a
// crash of the whole system just after the rename may leave the output incomplete on some
// file systems; the prompt is then built again from its text.
constexpr bool kSyncOutput = false;

extern "C" int32_t PrintCopyProgress(uint32_t, uint32_t percent);

HWAV openSource(const std::string& path) {
    return WavOpen(WAV_OPEN_FLAGS, &g_module, path.c_str(), nullptr, 0, 0, WAV_MODE_READ);
}

bool copy(HWAV source, HWAV dest) {
    return WavCopy(source, dest, 0, -1, PrintCopyProgress, 0, 0) == 0;
}

// The temporary that becomes the destination, made with SIGINT and SIGTERM held so that it is
// named for removal before either can end the run.
void startReplacement(std::optional<platform::FileReplacement>& replacement, const char* dest) {
    segjoin::InterruptsHeld held;
    replacement.emplace(
        dest, platform::ReplaceOptions{.sync = kSyncOutput, .namedAfterDestination = true});
    if (replacement->error() == 0)
        segjoin::removeOnInterrupt(replacement->temporaryPath().c_str());
}

// Puts the finished output in the destination's place, or drops it; either way as one step
// that SIGINT and SIGTERM do not cut.
bool finishReplacement(std::optional<platform::FileReplacement>& replacement, bool ok,
                       const char* dest) {
    segjoin::InterruptsHeld held;
    if (ok && replacement && replacement->commit() != 0) {
        TracePrintf(nullptr, 1, "segjoin: unable to create file: %s\n", dest);
        if (!replacement->keptOriginal().empty())
            TracePrintf(nullptr, 1, "segjoin: the original of %s is kept as %s\n", dest,
                        replacement->keptOriginal().c_str());
        ok = false;
    }
    segjoin::removeOnInterrupt(nullptr);
    replacement.reset(); // a failed run's temporary goes with it
    return ok;
}

} // namespace

extern "C" {

// Shows levels 1 up to the default instance's level.
int32_t StdoutTraceFilter(uintptr_t, int32_t level, uintptr_t, uintptr_t) {
    return (level > 0 && level <= TraceGetLevel(nullptr)) ? 1 : 0;
}

// Writes the formatted text as it is: a '%' in a path stays a '%'.
// Each line shows at once on a terminal; elsewhere the lines leave in blocks.
int32_t StdoutTraceWriter(uintptr_t, int32_t, const char* text, uintptr_t, uintptr_t) {
    static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    std::fputs(text, stdout);
    if (terminal)
        std::fflush(stdout);
    return 0;
}

int32_t PrintCopyProgress(uint32_t, uint32_t percent) {
    TracePrintf(nullptr, 1, "\rsegjoin: %d percent complete", static_cast<int>(percent));
    return 0;
}

} // extern "C"

int main(int argc, char** argv) {
    // Nothing is done for a parent that is already gone.
    segjoin::endWithParent();
    segjoin::installInterruptCleanup();

    // 1, 2. Messages to standard output, at level 1 at least.
    TraceSetCallback(nullptr, 1, StdoutTraceFilter, StdoutTraceWriter, 0, 0);
    if (TraceGetLevel(nullptr) < 1)
        TraceSetLevel(nullptr, 1);

    // 3. At least one source and the destination.
    if (argc < 3) {
        TracePrintf(nullptr, 1, "usage: segjoin <srcfile1> [<srcfile2>...] <dstfile>\n");
        return -1;
    }
    const int sourceCount = argc - 2;
    const char* destPath = argv[argc - 1];
    const segjoin::SourceList sources = segjoin::findSources(argv + 1, sourceCount);
    if (segjoin::destinationIsASource(destPath, sources)) {
        TracePrintf(nullptr, 1, "segjoin: the destination is one of the sources: %s\n", destPath);
        return -1;
    }
    const auto sizeOf = [&](const std::string& path) {
        const auto it = sources.sizes.find(path);
        return it == sources.sizes.end() ? off_t(-1) : it->second;
    };

    bool ok = true;
    HWAV first = nullptr;
    HWAVFORMAT format = nullptr;
    HWAV dest = nullptr;
    std::optional<platform::FileReplacement> replacement;
    segjoin::SourceCache cache;

    // 4. Open the first source.
    if (!(first = openSource(sources.paths[0]))) {
        tracePosition(kOpenFirst);
        TracePrintf(nullptr, 1, "segjoin: unable to open file: %s\n", argv[1]);
        ok = false;
    }
    // 5. Its format.
    if (ok && !(format = WavGetFormat(first, WAV_FORMAT_COPY))) {
        tracePosition(kGetFormat);
        ok = false;
    }
    // 6. Create the destination, as a temporary that takes its place at the end.
    if (ok) {
        startReplacement(replacement, destPath);
        if (replacement->error() == 0)
            dest = WavOpen(WAV_OPEN_FLAGS, &g_module, replacement->temporaryPath().c_str(), format,
                           0, 0, WAV_MODE_CREATE);
        if (!dest) {
            tracePosition(kCreateDest);
            TracePrintf(nullptr, 1, "segjoin: unable to create file: %s\n", destPath);
            ok = false;
        }
    }
    // 7. Copy the first source.
    if (ok) {
        if (!copy(first, dest)) {
            tracePosition(kCopyFirst);
            TracePrintf(nullptr, 1, "segjoin: unable to copy file: %s\n", argv[1]);
            ok = false;
        } else {
            TracePrintf(nullptr, 1, "\n");
        }
    }
    // 8. Each further source: open (or find it kept), copy, close (or keep it for later uses).
    for (int i = 1; ok && i < sourceCount; ++i) {
        const std::string& path = sources.paths[static_cast<size_t>(i)];
        const char* name = argv[i + 1];
        HWAV source = path == sources.paths[0] ? first : cache.find(path);
        if (!source && !(source = openSource(path))) {
            tracePosition(kOpenLater);
            TracePrintf(nullptr, 1, "segjoin: unable to open file: %s\n", name);
            ok = false;
            break;
        }
        if (!copy(source, dest)) {
            tracePosition(kCopyLater);
            TracePrintf(nullptr, 1, "segjoin: unable to copy file: %s\n", name);
            ok = false;
        }
        if (source != first && !cache.keep(path, source, sizeOf(path)) && WavClose(source) != 0) {
            tracePosition(kCloseLater);
            ok = false;
        }
    }

    // Release steps: each one is attempted whatever happened before. The kept sources close
    // first: they are later sources.
    if (!cache.closeAll()) {
        tracePosition(kCloseLater);
        ok = false;
    }
    // 9.
    if (format && WavFormatFree(format) != 0) {
        tracePosition(kFreeFormat);
        ok = false;
    }
    // 10.
    if (first && WavClose(first) != 0) {
        tracePosition(kCloseFirst);
        ok = false;
    }
    // 11.
    if (dest && WavClose(dest) != 0) {
        tracePosition(kCloseDest);
        ok = false;
    }
    // 12. The output takes the destination's place only when every step succeeded.
    return finishReplacement(replacement, ok, destPath) ? 0 : -1;
}
