// The single-instance lock: an advisory lock on a file in the user's runtime folder, or a
// process-local name table for headless runs.
#include "platform/sys/InstanceLock.h"

#include "platform/sys/Files.h"
#include "platform/sys/Headless.h"

#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace plat {
namespace {

std::mutex& LocalLock()
{
    static std::mutex lock;
    return lock;
}

std::set<std::string>& LocalNames()
{
    static std::set<std::string> names;
    return names;
}

std::string LockFilePath(const std::string& name)
{
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        folder = runtime;
    else
        folder = "/tmp";
    std::string safe;
    for (char c : name)
        safe += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    return folder + "/" + safe + "-" + std::to_string(getuid()) + ".lock";
}

} // namespace

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const std::string& name, bool& alreadyHeld)
{
    Release();
    alreadyHeld = false;
    mName = name;
    if (IsHeadless()) {
        std::lock_guard<std::mutex> lock(LocalLock());
        if (!LocalNames().insert(name).second) {
            alreadyHeld = true;
            return true;
        }
        mHeld = true;
        mProcessLocal = true;
        return true;
    }
    // The folder may be shared (/tmp): a link under the name is never followed (nothing is made
    // where it leads), and only a regular file is taken as the lock.
    ReadResult fault;
    const int fd = OpenOwnDescriptor(LockFilePath(name).c_str(), O_RDWR, 0600, fault);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        alreadyHeld = true;
        return true;
    }
    mFd = fd;
    mOwner = getpid();
    mHeld = true;
    mProcessLocal = false;
    return true;
}

void InstanceLock::Release()
{
    if (!mHeld)
        return;
    if (mProcessLocal) {
        std::lock_guard<std::mutex> lock(LocalLock());
        LocalNames().erase(mName);
    } else if (mFd >= 0) {
        // A forked copy shares the lock with the program: unlocking there would free the
        // program's lock while it runs. The copy only lets go of its descriptor.
        if (getpid() == mOwner)
            flock(mFd, LOCK_UN);
        close(mFd);
        mFd = -1;
    }
    mHeld = false;
}

} // namespace plat
