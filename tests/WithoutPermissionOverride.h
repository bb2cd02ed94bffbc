// Root passes a file's or a folder's permission bits by the capabilities to override them. While
// an object of this class lives, the calling thread goes without those, so a read-only file stops
// root as it stops its owner (for another user the capabilities are not there to drop).
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class WithoutPermissionOverride
{
public:
    WithoutPermissionOverride()
    {
        mOk = ::syscall(SYS_capget, &mHeader, mSaved) == 0;
        __user_cap_data_struct lowered[2] = {mSaved[0], mSaved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        mOk = mOk && ::syscall(SYS_capset, &mHeader, lowered) == 0;
    }
    ~WithoutPermissionOverride() { ::syscall(SYS_capset, &mHeader, mSaved); }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;
    bool Ok() const { return mOk; }

private:
    __user_cap_header_struct mHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct mSaved[2]{};
    bool mOk = false;
};

} // namespace testsupport
