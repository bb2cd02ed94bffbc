#include "platform/sys/PixelMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool OnHugePage(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) % plat::kHugePageBytes == 0;
}

// Every block is usable over its whole length and goes back with std::free (the sanitizer build
// checks the pairing); blocks of 2 MiB and more start on a huge-page boundary, smaller ones are
// ordinary heap blocks and are not padded out to one.
TEST(PixelMemory, LargeBlocksStartOnAHugePageAndEveryBlockIsUsable)
{
    const struct
    {
        size_t bytes;
        bool huge;
    } cases[] = {
        {0, false},
        {1, false},
        {4096, false},
        {plat::kHugePageBytes - 1, false},
        {plat::kHugePageBytes, true},
        {3 * (size_t(1) << 20) + 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        void* block = plat::AllocatePixels(c.bytes);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xA5, c.bytes ? c.bytes : 1);
        if (c.huge) {
            EXPECT_TRUE(OnHugePage(block));
        }
        std::free(block);
    }
}

TEST(PixelMemory, ASurfaceSizedContainerStartsOnAHugePage)
{
    std::vector<uint8_t, plat::PixelAllocator<uint8_t>> pixels(size_t(1024) * 768 * 4, 7);
    EXPECT_TRUE(OnHugePage(pixels.data()));
    EXPECT_EQ(pixels.back(), 7);
    EXPECT_THROW(plat::PixelAllocator<uint32_t>().allocate(size_t(-1) / 2), std::bad_array_new_length);
}

} // namespace
