// Locks of the heap manager: an abstract lock, a recursive critical-section lock and a
// scoped guard that never lets a lock failure escape.
#pragma once

#include <mutex>

namespace grellon {

class LockBase {
  public:
    virtual ~LockBase();
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// A recursive lock: the owning thread may take it again (the heap manager's functions call
// each other while holding it).
class CriticalSectionLock : public LockBase {
  public:
    CriticalSectionLock() = default;
    ~CriticalSectionLock() override;
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

    void Lock() override;
    void Unlock() override;

  private:
    std::recursive_mutex mutex_;
};

// Takes the lock on construction when asked to and releases it on destruction. A failure
// inside Lock or Unlock is dropped; a lock that could not be taken is not released.
class LockGuard {
  public:
    LockGuard(LockBase* lock, bool take);
    ~LockGuard();
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

  private:
    LockBase* lock_;
    bool held_ = false;
};

} // namespace grellon
