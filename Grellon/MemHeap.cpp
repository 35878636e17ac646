/*
 * Wraps malloc, realloc and free in heap objects that map live start addresses to sizes, and finds
 * the heap that belongs to a handle or an address. A process-wide list holds the heaps under its
 * own mutex, while each heap's mutex guards its map and byte total. Where both are needed the
 * list's mutex is taken first, so code holding a heap's mutex must not reach for the list. Failed
 * requests leave an errno value for the calling thread.
 */
#include "MemHeap.h"

#include "MemEx.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

#ifdef GRELLON_TEST_HOOKS
std::atomic<size_t> g_capacity{0};
std::atomic<bool> g_raise{false};
#endif
// Success does not reset this, so it has meaning just after an allocate, resize or release that
// reported failure.
thread_local int t_lastError = 0;

// Every heap ever made; heaps are never destroyed, so the list is never torn down either.
std::mutex& registryMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<MemHeap*>& registry() {
    static auto* heaps = new std::vector<MemHeap*>;
    return *heaps;
}

// Tests make heaps fail on purpose; the shipped library has no such switch.
void raiseIfAsked() {
#ifdef GRELLON_TEST_HOOKS
    if (g_raise.load())
        throw std::runtime_error("heap fault");
#endif
}

std::nullptr_t fail(int error) {
    t_lastError = error;
    return nullptr;
}

} // namespace

#ifdef GRELLON_TEST_HOOKS
namespace grellon::testing {

void setHeapCapacity(size_t bytes) {
    g_capacity = bytes;
}
void setHeapRaise(bool raise) {
    g_raise = raise;
}

} // namespace grellon::testing
#endif

MemHeap* MemHeap::create() {
    raiseIfAsked();
    std::lock_guard<std::mutex> g(registryMutex());
    // Growing the list first means push_back cannot throw, so a new heap is never left unrecorded.
    registry().reserve(registry().size() + 1);
    auto* heap = new MemHeap;
    registry().push_back(heap);
    return heap;
}

MemHeap* MemHeap::fromHandle(const void* handle) {
    raiseIfAsked();
    std::lock_guard<std::mutex> g(registryMutex());
    for (MemHeap* heap : registry())
        if (heap == handle)
            return heap;
    return nullptr;
}

MemHeap* MemHeap::owning(const void* allocation) {
    raiseIfAsked();
    std::lock_guard<std::mutex> g(registryMutex());
    // Newer heaps hold most of the live blocks, so look there first.
    for (auto it = registry().rbegin(); it != registry().rend(); ++it)
        if ((*it)->size(allocation) != 0)
            return *it;
    return nullptr;
}

int MemHeap::lastError() {
    return t_lastError;
}

bool MemHeap::fits(size_t moreBytes) const {
#ifdef GRELLON_TEST_HOOKS
    const size_t capacity = g_capacity.load();
    // Subtracting after the first test avoids wrap-around: with capacity 100 and used_ 60, a
    // request for 50 compares 60 with 50 and is refused.
    return capacity == 0 || (moreBytes <= capacity && used_ <= capacity - moreBytes);
#else
    (void)moreBytes;
    return true;
#endif
}

std::byte* MemHeap::allocate(size_t bytes, bool zeroFill) {
    raiseIfAsked();
    std::lock_guard<std::mutex> g(mutex_);
    if (!fits(bytes))
        return fail(ENOMEM);
    auto* p = static_cast<std::byte*>(zeroFill ? std::calloc(1, bytes) : std::malloc(bytes));
    if (!p)
        return fail(ENOMEM);
    try {
        // Without a record the block could be neither found nor released, so a failed insert frees
        // it before rethrowing.
        live_.emplace(p, bytes);
    } catch (...) {
        std::free(p);
        throw;
    }
    used_ += bytes;
    return p;
}

std::byte* MemHeap::resize(std::byte* allocation, size_t bytes, bool zeroFillAdded) {
    raiseIfAsked();
    std::lock_guard<std::mutex> g(mutex_);
    auto it = live_.find(allocation);
    if (it == live_.end())
        return fail(EINVAL);
    const size_t old = it->second;
    if (bytes > old && !fits(bytes - old))
        return fail(ENOMEM);
    auto* p = static_cast<std::byte*>(std::realloc(allocation, bytes));
    if (!p)
        return fail(ENOMEM);
    // Re-key the record without allocating, so that the moved block is never lost.
    auto node = live_.extract(it);
    // The key has to follow the block, as size, resize and release look it up by its exact start
    // address.
    node.key() = p;
    node.mapped() = bytes;
    live_.insert(std::move(node));
    used_ = used_ - old + bytes;
    if (zeroFillAdded && bytes > old)
        std::memset(p + old, 0, bytes - old);
    return p;
}

bool MemHeap::release(std::byte* allocation) {
    raiseIfAsked();
    std::lock_guard<std::mutex> g(mutex_);
    auto it = live_.find(allocation);
    if (it == live_.end()) {
        fail(EINVAL);
        return false;
    }
    // The size must be read before erase invalidates the iterator.
    used_ -= it->second;
    live_.erase(it);
    std::free(allocation);
    return true;
}

size_t MemHeap::size(const void* allocation) const {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = live_.find(static_cast<const std::byte*>(allocation));
    return it == live_.end() ? 0 : it->second;
}
