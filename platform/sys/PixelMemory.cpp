#include "platform/sys/PixelMemory.h"

#include <sys/mman.h>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVALE_PIXEL_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVALE_PIXEL_POOL 0
#endif
#endif
#ifndef QUORVALE_PIXEL_POOL
#define QUORVALE_PIXEL_POOL 1
#endif

namespace plat {

namespace {

#if QUORVALE_PIXEL_POOL
// Room for 1 GiB of pooled pictures: address space only.
constexpr size_t kProgramPoolSlabs = 256;
// Up to 64 MiB of emptied slabs stay present: the pictures of the next level (or of a group loaded
// again) are written to memory the program already has, which costs a fraction of memory new to
// it. The peak does not grow, since that memory held pictures before.
constexpr size_t kProgramKeptSlabs = 16;

// The program's pool, made at the first block it serves and kept to the end (blocks may be
// released by destructors of static objects).
PixelPool& ProgramPool()
{
    static PixelPool* pool = new PixelPool(kProgramPoolSlabs, kProgramKeptSlabs);
    return *pool;
}
#endif

} // namespace

PixelPool::PixelPool(size_t slabs, size_t keptEmptySlabs) : mKeptLimit(keptEmptySlabs)
{
    const size_t bytes = slabs * kSlabBytes;
    void* range = mmap(nullptr, bytes + kHugePageBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) return;
    // The slabs start on a huge-page boundary; the unused ends of the reservation go back.
    const uintptr_t start = reinterpret_cast<uintptr_t>(range);
    const uintptr_t aligned = (start + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
    if (aligned > start) munmap(range, aligned - start);
    const uintptr_t end = start + bytes + kHugePageBytes;
    if (end > aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    mBase = reinterpret_cast<uint8_t*>(aligned);
    mSlabCount = slabs;
#ifdef MADV_HUGEPAGE
    // Refused advice (no huge pages on this system) leaves small pages.
    madvise(mBase, bytes, MADV_HUGEPAGE);
#endif
    mSlabs.resize(slabs);
    mEmpty.reserve(slabs);
    for (size_t i = slabs; i-- > 0;)
        mEmpty.push_back(i);
}

PixelPool::~PixelPool()
{
    if (mBase) munmap(mBase, mSlabCount * kSlabBytes);
}

bool PixelPool::Owns(const void* block) const noexcept
{
    const auto* p = static_cast<const uint8_t*>(block);
    return mBase && p >= mBase && p < mBase + mSlabCount * kSlabBytes;
}

void* PixelPool::Allocate(size_t bytes)
{
    if (!mBase || bytes == 0 || bytes > kSlabBytes) return nullptr;
    const size_t size = (bytes + kAlignment - 1) & ~(kAlignment - 1);
    // A block the size of a huge page or more starts on one, as the blocks of their own do.
    const size_t alignment = size >= kHugePageBytes ? kHugePageBytes : kAlignment;
    std::lock_guard<std::mutex> lock(mLock);
    auto start = [&](size_t slab) { return (mSlabs[slab].next + alignment - 1) & ~(alignment - 1); };
    if (mCurrent == SIZE_MAX || start(mCurrent) + size > kSlabBytes) {
        if (mEmpty.empty()) return nullptr;
        if (mCurrent != SIZE_MAX) Retire(mCurrent);
        // A resident empty slab (kept last) is taken before one whose memory went back.
        mCurrent = mEmpty.back();
        mEmpty.pop_back();
        if (mSlabs[mCurrent].resident) --mKeptEmpty;
        mSlabs[mCurrent] = Slab{0, 0, true, false};
    }
    Slab& slab = mSlabs[mCurrent];
    slab.next = start(mCurrent);
    void* block = mBase + mCurrent * kSlabBytes + slab.next;
    slab.next += size;
    ++slab.live;
    return block;
}

void PixelPool::Free(void* block) noexcept
{
    if (!block) return;
    const size_t index = size_t(static_cast<uint8_t*>(block) - mBase) / kSlabBytes;
    std::lock_guard<std::mutex> lock(mLock);
    Slab& slab = mSlabs[index];
    if (slab.live == 0) return; // not a live block: ignored rather than corrupting the count
    if (--slab.live > 0) return;
    if (index == mCurrent)
        slab.next = 0; // filled again from its start, its memory still present
    else
        Retire(index);
}

// A slab no longer filled: once empty it waits in the empty list, its memory kept while fewer
// than kKeptSlabs empty slabs are kept, else given back to the system.
void PixelPool::Retire(size_t index)
{
    Slab& slab = mSlabs[index];
    if (slab.live > 0) return; // retired again with its last block
    slab.open = false;
    if (mKeptEmpty >= mKeptLimit) {
        madvise(mBase + index * kSlabBytes, kSlabBytes, MADV_DONTNEED);
        slab.resident = false;
        mEmpty.insert(mEmpty.end() - ptrdiff_t(mKeptEmpty), index);
    } else {
        slab.resident = true;
        ++mKeptEmpty;
        mEmpty.push_back(index);
    }
}

size_t PixelPool::UsedSlabs() const
{
    std::lock_guard<std::mutex> lock(mLock);
    size_t used = 0;
    for (const Slab& slab : mSlabs)
        used += slab.live > 0;
    return used;
}

size_t PixelPool::KeptEmptySlabs() const
{
    std::lock_guard<std::mutex> lock(mLock);
    size_t kept = 0;
    for (size_t i = 0; i < mSlabs.size(); ++i)
        kept += mSlabs[i].live == 0 && (mSlabs[i].resident || (i == mCurrent && mSlabs[i].open));
    return kept;
}

void* AllocatePixels(size_t bytes)
{
#if QUORVALE_PIXEL_POOL
    if (bytes >= kPoolMinBytes && bytes <= kPoolMaxBytes)
        if (void* block = ProgramPool().Allocate(bytes)) return block;
#endif
    if (bytes < kHugePageBytes) return std::malloc(bytes ? bytes : 1);
    void* block = nullptr;
    if (posix_memalign(&block, kHugePageBytes, bytes) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
    // Only the whole huge pages inside the block: the advice reaches no memory of anything else.
    // Refused advice (no huge pages on this system) leaves small pages.
    madvise(block, bytes & ~(kHugePageBytes - 1), MADV_HUGEPAGE);
#endif
    return block;
}

void FreePixels(void* block) noexcept
{
#if QUORVALE_PIXEL_POOL
    PixelPool& pool = ProgramPool();
    if (pool.Owns(block)) {
        pool.Free(block);
        return;
    }
#endif
    std::free(block);
}

} // namespace plat
