// The heaps behind the heap manager: growable heaps of our own that record their live
// allocations, so that an address which is not one of them is refused rather than used.
#pragma once

#include "grellon.h"

#include <cstddef>
#include <map>
#include <mutex>

struct MemHeap {
  public:
    // Creates a heap and records it for the life of the process; throws on failure.
    static MemHeap* create();
    // The heap a handle names, or null when it names none of ours.
    static MemHeap* fromHandle(const void* handle);
    // The heap holding a live allocation that starts at this address, or null.
    static MemHeap* owning(const void* allocation);
    // The error code of the calling thread's last failed heap call (an errno value).
    static int lastError();

    // A new allocation, zero-filled when asked; null when the heap has no room.
    std::byte* allocate(size_t bytes, bool zeroFill);
    // Resizes a live allocation, which may move; zero-fills an added part when asked. Null on
    // failure, and the allocation is then unchanged.
    std::byte* resize(std::byte* allocation, size_t bytes, bool zeroFillAdded);
    // False when the address is not a live allocation of this heap.
    bool release(std::byte* allocation);
    // The size of a live allocation of this heap; 0 for any other address.
    size_t size(const void* allocation) const;

  private:
    MemHeap() = default;
    bool fits(size_t moreBytes) const;

    mutable std::mutex mutex_; // heaps serialise their own access
    std::map<const std::byte*, size_t> live_;
    size_t used_ = 0;
};
