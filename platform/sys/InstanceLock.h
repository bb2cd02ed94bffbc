// A named lock that only one running copy of the program can hold (the single-instance guard).
#pragma once

#include <string>

namespace plat {

class InstanceLock
{
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock of that name. alreadyHeld is set when another holder had it first (this
    // object then holds nothing). Headless runs use locks private to the process, so parallel
    // test programs never see each other. False when the lock could not be made at all.
    bool Acquire(const std::string& name, bool& alreadyHeld);
    // Lets go of the lock; in a forked copy of the holder, only of the copy's descriptor (the
    // holder keeps the lock).
    void Release();
    bool IsHeld() const { return mHeld; }

private:
    bool mHeld = false;
    bool mProcessLocal = false;
    int mFd = -1;
    // The process that took the file lock.
    int mOwner = 0;
    std::string mName;
};

} // namespace plat
