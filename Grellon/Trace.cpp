// The trace facility: leveled, printf-style messages sent through a filter and a writer.
#include "grellon.h"

#include "ProfileFile.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <strings.h>
#include <thread>
#include <unistd.h>

struct TraceInstance {
    uint32_t version;
    void* module;
    int32_t level;
    uint32_t outputKind;
    intptr_t console; // file descriptor + 1 of the console output; 0 when there is none
    char* message;
    TraceFilterProc filter;
    TraceWriterProc writer;
    uintptr_t user;
    std::recursive_mutex* lock;
};

namespace {

const char kSection[] = "TRACE";
const char kLevelKey[] = "Level";
const char kOutputKey[] = "OutputTo";
const size_t kOutputToMax = 259;

// Process-wide state. The live set stands in for the platform's "is this writable
// memory of the right size" check: a non-null handle must be an instance we made and
// have not ended yet.
std::mutex& stateMutex() {
    static std::mutex m;
    return m;
}
std::set<TraceInstance*>& liveInstances() {
    static std::set<TraceInstance*> s;
    return s;
}
TraceInstance* g_default = nullptr;
int32_t g_count = 0;

// The running program's own module: any stable, non-null address will do here.
char g_moduleAnchor;

grellon::ProfileFile settings() {
    return grellon::ProfileFile(grellon::traceSettingsPath());
}

// The debugger's output: standard error while a debugger is attached, else nowhere.
bool debuggerAttached() {
    std::vector<std::string> status;
    grellon::readTextLines("/proc/self/status", status);
    for (const std::string& line : status) {
        if (line.rfind("TracerPid:", 0) == 0)
            return std::atoi(line.c_str() + 10) != 0;
    }
    return false;
}

void outputDebugString(const char* text) {
    if (debuggerAttached()) {
        ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
        (void)ignored;
    }
}

void writeAll(int fd, const char* text, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, text, n);
        if (w <= 0)
            return;
        text += w;
        n -= static_cast<size_t>(w);
    }
}

// Releases an instance's resources; true when every release succeeded.
bool destroyInstance(TraceInstance* t) {
    {
        std::lock_guard<std::mutex> g(stateMutex());
        liveInstances().erase(t);
    }
    t->console = 0; // the console is standard output: nothing to detach
    if (t->lock) {
        // Wait until no other thread holds the instance, then drop the lock.
        while (!t->lock->try_lock())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        t->lock->unlock();
        delete t->lock;
        t->lock = nullptr;
    }
    std::free(t->message);
    t->message = nullptr;
    t->outputKind = TRACE_OUTPUT_NONE;
    std::free(t);
    return true;
}

bool isLive(TraceInstance* t) {
    std::lock_guard<std::mutex> g(stateMutex());
    return liveInstances().count(t) != 0;
}

// Null stands for the default instance, made on first need.
TraceInstance* resolve(HTRACE handle) {
    if (handle == nullptr) {
        TraceInstance* d;
        {
            std::lock_guard<std::mutex> g(stateMutex());
            d = g_default;
        }
        if (d)
            return d;
        return TraceInit(TRACE_VERSION, &g_moduleAnchor);
    }
    return isLive(handle) ? handle : nullptr;
}

} // namespace

extern "C" {

HTRACE TraceInit(uint32_t version, void* module) {
    if (version != TRACE_VERSION || module == nullptr)
        return nullptr;
    // Two threads tracing for the first time at once must not make two default instances.
    static std::mutex initMutex;
    std::lock_guard<std::mutex> init(initMutex);
    {
        std::lock_guard<std::mutex> g(stateMutex());
        if (g_count > 0 && g_default) {
            ++g_count;
            return g_default;
        }
    }

    auto* t = static_cast<TraceInstance*>(std::calloc(1, sizeof(TraceInstance)));
    if (!t)
        return nullptr;
    grellon::ProfileFile ini = settings();
    t->version = TRACE_VERSION;
    t->module = module;
    t->level = static_cast<int32_t>(ini.readInt(kSection, kLevelKey, 0));
    t->outputKind = TRACE_OUTPUT_NONE;
    t->console = 0;
    t->filter = DefaultTraceFilter;
    t->writer = DefaultTraceWriter;
    t->user = reinterpret_cast<uintptr_t>(t);
    t->lock = new (std::nothrow) std::recursive_mutex;
    if (!t->lock) {
        std::free(t);
        return nullptr;
    }

    const std::string out = ini.readString(kSection, kOutputKey, "", kOutputToMax);
    if (out.empty()) {
        t->outputKind = TRACE_OUTPUT_DEBUGGER;
    } else if (strcasecmp(out.c_str(), "Console") == 0) {
        // The process's console is its standard output.
        t->outputKind = TRACE_OUTPUT_CONSOLE;
        t->console = STDOUT_FILENO + 1;
    } else if (out.size() >= 4 && strncasecmp(out.c_str(), "COM", 3) == 0 && out[3] >= '0' &&
               out[3] <= '9') {
        t->outputKind = TRACE_OUTPUT_DEBUGGER;
    } else {
        char msg[256];
        std::snprintf(msg, sizeof msg, "Unknown trace OutputTo (%s)\n", out.c_str());
        outputDebugString(msg);
        destroyInstance(t);
        return nullptr;
    }

    t->message = static_cast<char*>(std::calloc(1, TRACE_MESSAGE_SIZE));
    if (!t->message) {
        destroyInstance(t);
        return nullptr;
    }

    std::lock_guard<std::mutex> g(stateMutex());
    liveInstances().insert(t);
    if (g_count++ == 0)
        g_default = t;
    return t;
}

int32_t TraceTerm(HTRACE handle) {
    TraceInstance* t = resolve(handle);
    if (!t)
        return -1;
    {
        std::lock_guard<std::mutex> g(stateMutex());
        if (t == g_default) {
            if (--g_count > 0)
                return 0; // still in use by another TraceInit
            g_default = nullptr;
        } else if (g_count <= 0) {
            g_default = nullptr;
        }
    }
    return destroyInstance(t) ? 0 : -1;
}

int32_t TraceLevelIsEnabled(HTRACE handle, int32_t level) {
    TraceInstance* t = resolve(handle);
    if (!t)
        return 0;
    return t->filter(t->user, level, 0, 0);
}

int32_t TraceGetLevel(HTRACE handle) {
    TraceInstance* t = resolve(handle);
    return t ? t->level : -1;
}

int32_t TraceSetLevel(HTRACE handle, int32_t level) {
    TraceInstance* t = resolve(handle);
    if (!t)
        return -1;
    if (level == -1) {
        t->level = static_cast<int32_t>(settings().readInt(kSection, kLevelKey, 0));
        return 0;
    }
    if (level < 0 || level > 9)
        return -1;
    t->level = level;
    settings().writeString(kSection, kLevelKey, std::to_string(level)); // failure ignored
    TracePrintf(t, 1, "TraceLevel=%d\n", level);
    return 0;
}

int32_t TraceOutput(HTRACE handle, int32_t level, const char* text) {
    TraceInstance* t = resolve(handle);
    if (!t || !text)
        return -1;
    if (!t->filter(t->user, level, 0, 0))
        return 0;
    return t->writer(t->user, level, text, 0, 0) == 0 ? 0 : -1;
}

int32_t TracePrintf(HTRACE handle, int32_t level, const char* format, ...) {
    TraceInstance* t = resolve(handle);
    if (!t)
        return -1;
    if (!t->filter(t->user, level, 0, 0))
        return 0;
    if (!format)
        return -1;
    // All messages of an instance share its buffer, so formatting and writing are one
    // critical section; the writer may trace again on the same thread.
    std::lock_guard<std::recursive_mutex> g(*t->lock);
    va_list args;
    va_start(args, format);
    std::vsnprintf(t->message, TRACE_MESSAGE_SIZE, format, args);
    va_end(args);
    return TraceOutput(t, level, t->message) == 0 ? 0 : -1;
}

int32_t TraceSetCallback(HTRACE handle, uintptr_t user, TraceFilterProc filter,
                         TraceWriterProc writer, uintptr_t, uintptr_t) {
    TraceInstance* t = resolve(handle);
    if (!t)
        return -1;
    t->filter = DefaultTraceFilter;
    t->writer = DefaultTraceWriter;
    t->user = reinterpret_cast<uintptr_t>(t);
    if (filter && writer) {
        t->filter = filter;
        t->writer = writer;
        t->user = user;
    }
    return 0;
}

int32_t DefaultTraceFilter(uintptr_t user, int32_t level, uintptr_t, uintptr_t) {
    auto* t = reinterpret_cast<TraceInstance*>(user);
    return (t && level > 0 && level <= t->level) ? 1 : 0;
}

int32_t DefaultTraceWriter(uintptr_t user, int32_t, const char* text, uintptr_t, uintptr_t) {
    auto* t = reinterpret_cast<TraceInstance*>(user);
    if (!t)
        return -1;
    if (t->outputKind == TRACE_OUTPUT_DEBUGGER)
        outputDebugString(text);
    else if (t->outputKind == TRACE_OUTPUT_CONSOLE && t->console)
        writeAll(static_cast<int>(t->console - 1), text, std::strlen(text));
    return 0;
}

} // extern "C"
