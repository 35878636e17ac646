/*
 * Forwards a critical-section lock to its recursive mutex and gives the scoped guard its two ends.
 */
#include "Lock.h"

namespace grellon {

LockBase::~LockBase() = default;

CriticalSectionLock::~CriticalSectionLock() = default;

void CriticalSectionLock::Lock() {
    mutex_.lock();
}

void CriticalSectionLock::Unlock() {
    mutex_.unlock();
}

LockGuard::LockGuard(LockBase* lock, bool take) : lock_(lock) {
    if (!take || !lock_)
        return;
    try {
        lock_->Lock();
        // Reached when Lock returned normally, so a throw leaves the destructor nothing to undo.
        held_ = true;
    } catch (...) {
    }
}

LockGuard::~LockGuard() {
    if (!held_)
        return;
    try {
        lock_->Unlock();
    } catch (...) {
    }
}

} // namespace grellon
