// A file's last-write time in the 64-bit form the sound cache stores: 100 ns units since
// 1601-01-01 00:00 UTC, kept as two 32-bit halves.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

struct FileTime
{
    uint32_t low = 0;
    uint32_t high = 0;

    bool operator==(const FileTime&) const = default;
};

// Seconds and nanoseconds since 1970 in that form: (seconds + 11644473600) x 10^7 + nanoseconds / 100.
FileTime FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds);

// The last-write time of a file on disk (program text path, '\' or '/'); false with time 0 when
// it cannot be found. Pak archives are not looked at.
bool GetFileWriteTime(std::string_view path, FileTime& time);

} // namespace plat
