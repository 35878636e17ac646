// segjoin: joins WAV files end to end.
//   segjoin <srcfile1> [<srcfile2>...] <dstfile>
// The destination takes the audio format of the first source. Exit status 0 when every
// step succeeded, -1 otherwise.
//
// The destination is written under a temporary name and takes its place only when every
// source was copied: a failed run leaves an existing destination as it was. A replaced file
// keeps its mode, and its owner and group where the system allows it. Where the destination's
// folder takes no new file but the destination takes writes, the finished output is copied
// over it in place.
#include "FileLookup.h"
#include "ReplaceFile.h"
#include "grellon.h"
#include "sonalith.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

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

// The sources as they will be opened: each name as it exists, else in whatever letter case
// it exists. A prompt names the same few segment files hundreds of times, so each distinct
// name is looked up once.
struct Sources {
    std::vector<std::string> paths;
    std::vector<struct stat> files;               // of each distinct name that exists
    std::unordered_map<std::string, off_t> sizes; // by path; absent when it does not exist
    std::unordered_map<std::string, int> uses;    // how often each path comes
};

Sources findSources(char** names, int count) {
    Sources found;
    std::unordered_map<std::string, std::string> seen;
    found.paths.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto it = seen.find(names[i]);
        if (it == seen.end()) {
            struct stat st;
            std::string path = names[i];
            bool exists = ::stat(path.c_str(), &st) == 0;
            if (!exists) {
                path = platform::resolveFileNoCase(path);
                exists = ::stat(path.c_str(), &st) == 0;
                if (!exists)
                    path = names[i];
            }
            if (exists) {
                found.files.push_back(st);
                found.sizes.emplace(path, st.st_size);
            }
            it = seen.emplace(names[i], path).first;
        }
        found.paths.push_back(it->second);
        ++found.uses[it->second];
    }
    return found;
}

// A source that comes again and is this small stays open until its last use, so its audio is
// read once; together they keep at most kKeptBytes of memory.
constexpr off_t kKeptSourceBytes = 64 * 1024;
constexpr off_t kKeptBytes = 8 * 1024 * 1024;

// True when the destination already exists as one of the sources (same device and inode).
bool destinationIsASource(const char* dest, const Sources& sources) {
    struct stat d;
    if (::stat(dest, &d) != 0)
        return false;
    for (const struct stat& s : sources.files) {
        if (s.st_dev == d.st_dev && s.st_ino == d.st_ino)
            return true;
    }
    return false;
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
    TraceSetCallback(nullptr, 1, StdoutTraceFilter, StdoutTraceWriter, 0, 0);
    if (TraceGetLevel(nullptr) < 1)
        TraceSetLevel(nullptr, 1);

    if (argc < 3) {
        TracePrintf(nullptr, 1, "usage: segjoin <srcfile1> [<srcfile2>...] <dstfile>\n");
        return -1;
    }

    const char* firstPath = argv[1];
    // The destination replaces a file of its name in whatever letter case it exists. Its
    // folder (often thousands of recordings) is read once, so its names are not kept.
    const std::string destName = platform::resolveFileNoCase(argv[argc - 1]);
    const char* destPath = destName.c_str();
    // The sources name the same few segment files many times, often in another letter case.
    platform::keepFolderListings();
    const Sources sources = findSources(argv + 1, argc - 2);
    if (destinationIsASource(destPath, sources)) {
        TracePrintf(nullptr, 1, "segjoin: the destination is one of the sources: %s\n", destPath);
        return -1;
    }
    std::optional<platform::FileReplacement> replacement;
    HWAV first = nullptr;
    HWAVFORMAT format = nullptr;
    HWAV dest = nullptr;
    bool ok = true;

    first =
        WavOpen(WAV_OPEN_FLAGS, &g_module, sources.paths[0].c_str(), nullptr, 0, 0, WAV_MODE_READ);
    if (!first) {
        tracePosition(kOpenFirst);
        TracePrintf(nullptr, 1, "segjoin: unable to open file: %s\n", firstPath);
        ok = false;
    }
    if (ok && !(format = WavGetFormat(first, WAV_FORMAT_COPY))) {
        tracePosition(kGetFormat);
        ok = false;
    }
    if (ok) {
        replacement.emplace(destName, platform::ReplaceOptions{.sync = kSyncOutput});
        if (replacement->error() == 0)
            dest = WavOpen(WAV_OPEN_FLAGS, &g_module, replacement->temporaryPath().c_str(), format,
                           0, 0, WAV_MODE_CREATE);
        if (!dest) {
            tracePosition(kCreateDest);
            TracePrintf(nullptr, 1, "segjoin: unable to create file: %s\n", destPath);
            ok = false;
        }
    }
    if (ok) {
        if (WavCopy(first, dest, 0, -1, PrintCopyProgress, 0, 0) != 0) {
            tracePosition(kCopyFirst);
            TracePrintf(nullptr, 1, "segjoin: unable to copy file: %s\n", firstPath);
            ok = false;
        } else {
            TracePrintf(nullptr, 1, "\n");
        }
    }
    std::unordered_map<std::string, int> usesLeft = sources.uses;
    std::unordered_map<std::string, HWAV> kept;
    off_t keptBytes = 0;
    if (first)
        --usesLeft[sources.paths[0]];
    for (int i = 2; ok && i < argc - 1; ++i) {
        const std::string& path = sources.paths[static_cast<size_t>(i - 1)];
        const int left = --usesLeft[path];
        HWAV source = nullptr;
        bool keep = false;
        if (path == sources.paths[0]) {
            source = first; // closed with the release steps
        } else if (auto k = kept.find(path); k != kept.end()) {
            source = k->second;
            if (left == 0)
                kept.erase(k);
            else
                keep = true;
        } else {
            source = WavOpen(WAV_OPEN_FLAGS, &g_module, path.c_str(), nullptr, 0, 0, WAV_MODE_READ);
            if (!source) {
                tracePosition(kOpenLater);
                TracePrintf(nullptr, 1, "segjoin: unable to open file: %s\n", argv[i]);
                ok = false;
                break;
            }
            const auto size = sources.sizes.find(path);
            if (left > 0 && size != sources.sizes.end() && size->second <= kKeptSourceBytes &&
                keptBytes + size->second <= kKeptBytes) {
                kept.emplace(path, source);
                keptBytes += size->second;
                keep = true;
            }
        }
        if (WavCopy(source, dest, 0, -1, PrintCopyProgress, 0, 0) != 0) {
            tracePosition(kCopyLater);
            TracePrintf(nullptr, 1, "segjoin: unable to copy file: %s\n", argv[i]);
            ok = false;
        }
        if (!keep && source != first && WavClose(source) != 0) {
            tracePosition(kCloseLater);
            ok = false;
        }
    }
    // Sources kept for uses that a failure cut short.
    for (auto& [path, source] : kept) {
        if (WavClose(source) != 0) {
            tracePosition(kCloseLater);
            ok = false;
        }
    }

    // Release steps: each one is attempted whatever happened before.
    if (format && WavFormatFree(format) != 0) {
        tracePosition(kFreeFormat);
        ok = false;
    }
    if (first && WavClose(first) != 0) {
        tracePosition(kCloseFirst);
        ok = false;
    }
    if (dest && WavClose(dest) != 0) {
        tracePosition(kCloseDest);
        ok = false;
    }
    // A failed run drops the replacement with the temporary.
    if (ok && replacement && replacement->commit() != 0) {
        TracePrintf(nullptr, 1, "segjoin: unable to create file: %s\n", destPath);
        if (!replacement->keptOriginal().empty())
            TracePrintf(nullptr, 1, "segjoin: the original of %s is kept as %s\n", destPath,
                        replacement->keptOriginal().c_str());
        ok = false;
    }
    return ok ? 0 : -1;
}
