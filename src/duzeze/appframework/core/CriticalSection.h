// A re-entrant lock entered and left around short scopes.
#pragma once

#include <mutex>

// The owning thread may enter again; it must leave as often as it entered. Also satisfies the
// standard Lockable requirements, so std::lock_guard and std::unique_lock work with it.
class CriticalSection
{
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { mMutex.lock(); }
    bool TryEnter() { return mMutex.try_lock(); }
    void Leave() { mMutex.unlock(); }

    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex mMutex;
};
