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

// Every block is usable over its whole length and goes back with FreePixels (the sanitizer build
// checks the pairing); blocks of 2 MiB and more start on a huge-page boundary, smaller ones are
// not padded out to one.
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
        {plat::kPoolMinBytes, false},
        {plat::kHugePageBytes - 1, false},
        {plat::kHugePageBytes, true},
        {3 * (size_t(1) << 20) + 5, true},
        {plat::kPoolMaxBytes, true},
        {plat::kPoolMaxBytes + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        void* block = plat::AllocatePixels(c.bytes);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xA5, c.bytes ? c.bytes : 1);
        if (c.huge) {
            EXPECT_TRUE(OnHugePage(block));
        }
        plat::FreePixels(block);
    }
}

TEST(PixelMemory, ASurfaceSizedContainerStartsOnAHugePage)
{
    std::vector<uint8_t, plat::PixelAllocator<uint8_t>> pixels(size_t(1024) * 768 * 4, 7);
    EXPECT_TRUE(OnHugePage(pixels.data()));
    EXPECT_EQ(pixels.back(), 7);
    EXPECT_THROW(plat::PixelAllocator<uint32_t>().allocate(size_t(-1) / 2), std::bad_array_new_length);
}

// The pool: blocks in order within a slab, aligned and apart; a slab whose every block is released
// is filled again from its start (the picture loaded next lands on memory already present), one
// empty slab is kept and the others go back; a full pool refuses rather than overlapping blocks.
TEST(PixelMemory, PoolSlabsAreReusedOnceEmptyAndNeverOverlap)
{
    plat::PixelPool pool(3, 1);
    constexpr size_t kBlock = 300000; // 13 per slab
    const size_t perSlab = plat::PixelPool::kSlabBytes / ((kBlock + 63) / 64 * 64);
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < 2 * perSlab + 1; ++i) {
        auto* block = static_cast<uint8_t*>(pool.Allocate(kBlock));
        ASSERT_NE(block, nullptr) << i;
        EXPECT_TRUE(pool.Owns(block));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % plat::PixelPool::kAlignment, 0u);
        std::memset(block, int(i + 1), kBlock);
        blocks.push_back(block);
    }
    // Each block still holds its own pattern: none overlaps another.
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i][0], uint8_t(i + 1)) << i;
        EXPECT_EQ(blocks[i][kBlock - 1], uint8_t(i + 1)) << i;
    }
    EXPECT_EQ(pool.UsedSlabs(), 3u);
    EXPECT_EQ(pool.Allocate(plat::PixelPool::kSlabBytes), nullptr) << "no slab left";
    EXPECT_FALSE(pool.Owns(&kBlock));

    // The first slab emptied: kept as the spare, its memory still present.
    for (size_t i = 0; i < perSlab; ++i)
        pool.Free(blocks[i]);
    EXPECT_EQ(pool.UsedSlabs(), 2u);
    EXPECT_EQ(pool.KeptEmptySlabs(), 1u);
    // The second emptied too: the spare is already kept, so this one goes back.
    for (size_t i = perSlab; i < 2 * perSlab; ++i)
        pool.Free(blocks[i]);
    EXPECT_EQ(pool.UsedSlabs(), 1u);
    EXPECT_EQ(pool.KeptEmptySlabs(), 1u);

    // The slab being filled, once empty, is filled again from its start.
    uint8_t* last = blocks.back();
    pool.Free(last);
    EXPECT_EQ(pool.UsedSlabs(), 0u);
    EXPECT_EQ(pool.Allocate(kBlock), last);
    // When it is full the kept spare (the first slab) is taken, dirty as it was left.
    for (size_t i = 1; i < perSlab; ++i)
        ASSERT_NE(pool.Allocate(kBlock), nullptr);
    auto* spare = static_cast<uint8_t*>(pool.Allocate(kBlock));
    EXPECT_EQ(spare, blocks[0]);
    EXPECT_EQ(spare[0], 1);

    // A block of a huge page or more starts on one, also behind a smaller block.
    plat::PixelPool aligned(1, 0);
    ASSERT_NE(aligned.Allocate(1000), nullptr);
    void* big = aligned.Allocate(plat::kHugePageBytes);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(OnHugePage(big));
}

// Blocks of every size the loader makes go back through FreePixels whichever way they came.
TEST(PixelMemory, EverySizeGoesBackThroughFreePixels)
{
    std::vector<void*> blocks;
    for (size_t bytes : {size_t(1), plat::kPoolMinBytes - 1, plat::kPoolMinBytes, size_t(200000), plat::kPoolMaxBytes,
                         plat::kPoolMaxBytes + 1, plat::kHugePageBytes})
        for (int i = 0; i < 3; ++i) {
            void* block = plat::AllocatePixels(bytes);
            ASSERT_NE(block, nullptr);
            std::memset(block, 0x5A, bytes);
            blocks.push_back(block);
        }
    for (void* block : blocks)
        plat::FreePixels(block);
    plat::FreePixels(nullptr);
}

} // namespace
