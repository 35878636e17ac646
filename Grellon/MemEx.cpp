// The heap manager: blocks from private, growable heaps, each preceded by a header that holds
// the heap it came from. Every operation is logged with the caller's file and line, runs under
// one process-wide recursive lock, and turns anything raised inside it into a logged report
// and its failure value.
#include "grellon.h"

#include "Lock.h"
#include "MemHeap.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const char kSource[] = "Grellon/MemEx";
const size_t kHeaderSize = sizeof(HMEMHEAP);
// Out of memory moves to a fresh heap; a request gives up after this many attempts.
const unsigned kAttempts = 21;

// Created before main and held by every function for its whole run.
grellon::CriticalSectionLock g_lock;
MemHeap* g_current = nullptr;

// Log lines show addresses in eight hex digits: their low 32 bits.
unsigned hex32(const void* p) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
}
unsigned hex32(uintptr_t v) {
    return static_cast<unsigned>(v);
}

const char* nameOf(const char* file) {
    return file ? file : "";
}

// The header address of a block, computed without touching memory: the block may be
// anything the caller passes.
uintptr_t headerOf(const void* block) {
    return reinterpret_cast<uintptr_t>(block) - kHeaderSize;
}
std::byte* asAddress(uintptr_t a) {
    return reinterpret_cast<std::byte*>(a);
}

// Raised for an address that is no live block; the call ends with its failure report.
struct NotALiveBlock {};

// The heap named in the header of a live allocation. Freed or foreign memory is never read:
// an address that is no live block raises NotALiveBlock.
MemHeap* ownerInHeader(uintptr_t header) {
    if (!MemHeap::owning(asAddress(header)))
        throw NotALiveBlock{};
    MemHeap* owner;
    std::memcpy(&owner, asAddress(header), sizeof owner);
    return owner;
}

void reportCaught(const char* method, unsigned position, const char* format, ...)
    GRELLON_PRINTF(3, 4);
void reportCaught(const char* method, unsigned position, const char* format, ...) {
    char data[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(data, sizeof data, format, args);
    va_end(args);
    TracePrintf(nullptr, 1, "%s(%u) : Exception caught in Method %s | Data %s", kSource, position,
                method, data);
}

} // namespace

extern "C" {

HMEMHEAP MemInit(uintptr_t, void* hInst) {
    grellon::LockGuard guard(&g_lock, true);
    try {
        // The previous heap stays alive: its blocks are still resized and freed in it.
        g_current = MemHeap::create();
        TracePrintf(nullptr, 9, "MemInit : HeapCreate() - %08X\n", hex32(g_current));
        return g_current;
    } catch (...) {
        reportCaught("MemInit", 131, "hInst %08X", hex32(hInst));
        return nullptr;
    }
}

int32_t MemTerm(HMEMHEAP) {
    // No heap is ever destroyed, so every block stays usable; nothing here can fail.
    grellon::LockGuard guard(&g_lock, true);
    return 0;
}

void* MemAllocEx(HMEMHEAP hMem, int32_t sizBlock, uint32_t dwFlags, const char* file,
                 uint32_t line) {
    grellon::LockGuard guard(&g_lock, true);
    const char* name = nameOf(file);
    const auto size = static_cast<unsigned>(sizBlock);
    try {
        if (!g_current) {
            g_current = MemHeap::create();
            TracePrintf(nullptr, 9, "%s(%u) : MemAllocEx : HeapCreate() - %08X\n", name, line,
                        hex32(g_current));
        }
        // A negative size would make the allocation shorter than its header; no heap can
        // help, so it fails without moving heaps.
        if (sizBlock >= 0) {
            const bool zeroFill = (dwFlags & MEM_NO_ZERO_FILL) == 0;
            for (unsigned n = 0; n < kAttempts; ++n) {
                if (std::byte* a = g_current->allocate(size_t(sizBlock) + kHeaderSize, zeroFill)) {
                    std::memcpy(a, &g_current, kHeaderSize);
                    void* block = a + kHeaderSize;
                    TracePrintf(nullptr, 9, "%s(%u) : MemAllocEx(%08X) : SUCCESS - %08X", name,
                                line, size, hex32(block));
                    return block;
                }
                g_current = MemHeap::create();
                TracePrintf(nullptr, 9,
                            "%s(%u) : MemAllocEx(%08X) : Iteration %u - NEW HeapCreate() - %08X\n",
                            name, line, size, n, hex32(g_current));
            }
        }
        TracePrintf(nullptr, 3, "%s(%u) : MemAllocEx(%08X) : FAILURE", name, line, size);
        return nullptr;
    } catch (...) {
        reportCaught("MemAllocEx", 216, "hMem %08X sizBlock %d dwFlags %08X", hex32(hMem), sizBlock,
                     dwFlags);
        return nullptr;
    }
}

void* MemReAllocEx(HMEMHEAP hMem, void* lpBlock, int32_t sizBlock, uint32_t dwFlags,
                   const char* file, uint32_t line) {
    grellon::LockGuard guard(&g_lock, true);
    const char* name = nameOf(file);
    const auto size = static_cast<unsigned>(sizBlock);
    const uintptr_t header = headerOf(lpBlock);
    try {
        MemHeap* owner = ownerInHeader(header);
        const int64_t oldSize = MemSize(owner, asAddress(header));
        if (oldSize <= 0) {
            TracePrintf(nullptr, 3, "%s(%u) : MemReAllocEx(%08X) : FAILURE - sizBlockOld %d", name,
                        line, size, static_cast<int>(oldSize));
            return nullptr;
        }
        std::byte* moved = nullptr;
        int error = EINVAL; // a negative size is refused like a heap would refuse it
        if (sizBlock >= 0) {
            const bool zeroFill = (dwFlags & MEM_NO_ZERO_FILL) == 0;
            moved = owner->resize(asAddress(header), size_t(sizBlock) + kHeaderSize, zeroFill);
            error = MemHeap::lastError();
        }
        if (!moved) {
            TracePrintf(nullptr, 3,
                        "%s(%u) : MemReAllocEx(%08X) : FAILURE - lpBlock %08X | lpBlockOld %08X | "
                        "GetLastError %08X",
                        name, line, size, 0u, hex32(header), static_cast<unsigned>(error));
            return nullptr;
        }
        void* block = moved + kHeaderSize;
        TracePrintf(nullptr, 9, "%s(%u) : MemReAllocEx(%08X) : SUCCESS - lpBlock %08X", name, line,
                    size, hex32(block));
        return block;
    } catch (...) {
        reportCaught("MemReAllocEx", 277, "hMem %08X lpBlock %08X sizBlock %d dwFlags %08X",
                     hex32(hMem), hex32(header), sizBlock, dwFlags);
        return nullptr;
    }
}

void* MemFreeEx(HMEMHEAP hMem, void* lpBlock, const char* file, uint32_t line) {
    grellon::LockGuard guard(&g_lock, true);
    const char* name = nameOf(file);
    const uintptr_t header = headerOf(lpBlock);
    try {
        MemHeap* owner = ownerInHeader(header);
        const int64_t size = MemSize(owner, asAddress(header));
        if (size <= 0) {
            TracePrintf(nullptr, 3, "%s(%u) : MemFreeEx(%08X) : FAILURE - sizBlock %d", name, line,
                        hex32(header), static_cast<int>(size));
            return asAddress(header);
        }
        if (!owner->release(asAddress(header))) {
            TracePrintf(nullptr, 3,
                        "%s(%u) : MemFreeEx(%08X) : FAILURE - HeapFree | GetLastError %08X", name,
                        line, hex32(header), static_cast<unsigned>(MemHeap::lastError()));
            return asAddress(header);
        }
        TracePrintf(nullptr, 9, "%s(%u) : MemFreeEx(%08X) : SUCCESS", name, line, hex32(header));
        return nullptr;
    } catch (...) {
        reportCaught("MemFreeEx", 335, "hMem %08X lpBlock %08X", hex32(hMem), hex32(header));
        return asAddress(header);
    }
}

int64_t MemSize(HMEMHEAP hMemLocal, const void* lpBlock) {
    grellon::LockGuard guard(&g_lock, true);
    try {
        MemHeap* heap = MemHeap::fromHandle(hMemLocal);
        const size_t size = heap ? heap->size(lpBlock) : 0;
        if (size == 0) {
            TracePrintf(nullptr, 3, "MemSize(%08X) : FAILURE", hex32(lpBlock));
            return 0;
        }
        return static_cast<int64_t>(size);
    } catch (...) {
        reportCaught("MemSize", 359, "hMemLocal %08X lpBlock %08X", hex32(hMemLocal),
                     hex32(lpBlock));
        return 0;
    }
}

} // extern "C"
