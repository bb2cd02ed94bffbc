// Last-write times through stat().
#include "platform/sys/FileTime.h"

#include "platform/sys/Files.h"

#include <sys/stat.h>

namespace plat {

FileTime FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds)
{
    // Time 0 gives 116444736000000000, and a remainder under 100 ns is dropped (1999 ns adds 19).
    // The offset is added while the seconds are still signed, so times from 1601 to 1970 stay
    // positive.
    const uint64_t v = uint64_t(seconds + 11644473600) * 10000000u + nanoseconds / 100u;
    return {uint32_t(v & 0xFFFFFFFFu), uint32_t(v >> 32)};
}

bool GetFileWriteTime(std::string_view path, FileTime& time)
{
    time = {};
    struct stat st{};
    if (::stat(NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    time = FileTimeFromUnix(int64_t(st.st_mtim.tv_sec), uint32_t(st.st_mtim.tv_nsec));
    return true;
}

} // namespace plat
