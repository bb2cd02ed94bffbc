/*
 * Checks the conversion of Unix times to 100-nanosecond ticks by arithmetic and by fixed halves,
 * then uses that conversion to check the write time read from a real file.
 */
#include "platform/sys/FileTime.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace plat;

namespace {

uint64_t Whole(const FileTime& t) { return (uint64_t(t.high) << 32) | t.low; }

TEST(FileTime, UnixTimesBecomeHundredNanosecondsSince1601)
{
    struct Case
    {
        int64_t seconds;
        uint32_t nanos;
    };
    // Nanoseconds short of a whole tick are dropped: 123456789 gives 1234567 ticks and 99 gives
    // none.
    for (const Case& c : {Case{1000000000, 0}, Case{0, 0}, Case{1700000000, 123456789}, Case{1, 99}}) {
        const FileTime t = FileTimeFromUnix(c.seconds, c.nanos);
        EXPECT_EQ(Whole(t), uint64_t(c.seconds + 11644473600) * 10000000u + c.nanos / 100u);
    }
    const FileTime t = FileTimeFromUnix(1000000000, 0);
    EXPECT_EQ(t.low, 0x44FF8000u);
    EXPECT_EQ(t.high, 0x01C138D1u);
}

TEST(FileTime, ReadsTheLastWriteTimeOfAFileOnDisk)
{
    const auto dir = std::filesystem::temp_directory_path() / ("quorvale_ft_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "a.ogg";
    std::ofstream(file) << "x";
    // Access time comes first, then write time; its 500 nanoseconds are 5 ticks, hence the low
    // half ending in 05 below.
    const timespec times[2] = {{1000000000, 0}, {1000000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    FileTime t;
    ASSERT_TRUE(GetFileWriteTime((dir.string() + "\\a.ogg"), t));
    EXPECT_EQ(t, FileTimeFromUnix(1000000000, 500));
    EXPECT_EQ(t.low, 0x44FF8005u);

    // Filled beforehand so that the failed read can be seen to clear it.
    t = FileTime{1, 2};
    EXPECT_FALSE(GetFileWriteTime((dir / "missing.ogg").string(), t));
    EXPECT_EQ(t, FileTime{});
    EXPECT_FALSE(GetFileWriteTime(dir.string(), t)) << "a folder is not a file";
    std::filesystem::remove_all(dir);
}

} // namespace
