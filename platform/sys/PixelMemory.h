// Memory for pixel buffers. A frame streams several pictures and surfaces of a few MiB each
// through the processor; with small pages every row of such a picture starts a new page to
// translate, so buffers of 2 MiB and more start on a huge-page boundary and ask the system to back
// their whole 2 MiB pages with huge pages.
//
// Loading makes hundreds of pictures of tens to hundreds of KiB each. On small pages each of their
// pages is made present by a fault at its first write, which costs more than decoding the page's
// pixels (and a virtual machine pays for it twice). Blocks of kPoolMinBytes up to kPoolMaxBytes
// therefore come from a pool of slabs backed by huge pages: one fault makes 2 MiB present. A slab
// hands out its blocks in order and is reused once every block in it has been released; emptied
// slabs beyond a few kept present go back to the system. Smaller blocks are plain heap blocks,
// larger ones blocks of their own on huge pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace plat {

// The smallest buffer that is placed for huge pages on its own.
inline constexpr size_t kHugePageBytes = size_t(2) << 20;

// The blocks the pool serves.
inline constexpr size_t kPoolMinBytes = size_t(16) << 10;
inline constexpr size_t kPoolMaxBytes = size_t(4) << 20;

// A block of at least one byte, released with FreePixels; null when there is no memory. Blocks of
// 2 MiB and more start on a huge-page boundary, pooled blocks on a 64-byte one.
void* AllocatePixels(size_t bytes);

// Releases a block of AllocatePixels (or of std::malloc); null is ignored.
void FreePixels(void* block) noexcept;

// Slabs of huge pages over one reserved address range, each handing out blocks in order. Thread
// safe. The program has one (behind AllocatePixels); tests make their own.
class PixelPool
{
public:
    static constexpr size_t kSlabBytes = kPoolMaxBytes;
    static constexpr size_t kAlignment = 64;

    // Reserves room for `slabs` slabs (address space only; memory is taken as it is written); up
    // to `keptEmptySlabs` emptied slabs keep their memory for the blocks that follow.
    PixelPool(size_t slabs, size_t keptEmptySlabs);
    ~PixelPool();
    PixelPool(const PixelPool&) = delete;
    PixelPool& operator=(const PixelPool&) = delete;

    // A block of `bytes` (1 to kSlabBytes; from kHugePageBytes on it starts on a huge page), or null
    // when the pool is full or has no room reserved.
    void* Allocate(size_t bytes);
    // Whether the block lies in this pool.
    bool Owns(const void* block) const noexcept;
    // Releases a block of this pool.
    void Free(void* block) noexcept;

    // Slabs holding live blocks, and empty slabs whose memory is kept.
    size_t UsedSlabs() const;
    size_t KeptEmptySlabs() const;

private:
    struct Slab
    {
        size_t next = 0;  // the offset of the next block
        size_t live = 0;  // blocks handed out and not released
        bool open = false; // holds blocks or is the one being filled
        bool resident = false; // its memory is kept though it is empty
    };
    void Retire(size_t index);

    uint8_t* mBase = nullptr;
    size_t mSlabCount = 0;
    std::vector<Slab> mSlabs;
    size_t mKeptLimit;
    size_t mKeptEmpty = 0;
    std::vector<size_t> mEmpty; // indexes of empty slabs, the resident ones last
    size_t mCurrent = SIZE_MAX; // the slab being filled
    mutable std::mutex mLock;
};

// For containers of pixels: the same blocks.
template <typename T> struct PixelAllocator
{
    using value_type = T;
    PixelAllocator() = default;
    template <typename U> PixelAllocator(const PixelAllocator<U>&) noexcept {}
    T* allocate(size_t count)
    {
        if (count > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        void* block = AllocatePixels(count * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { FreePixels(block); }
    // Elements made without a value are left as the memory holds them (resize does not clear): a
    // buffer whose every element is written at once is not written twice. assign(n, 0) clears.
    template <typename U> void construct(U* element) noexcept { ::new (static_cast<void*>(element)) U; }
    template <typename U, typename... Args> void construct(U* element, Args&&... args)
    {
        ::new (static_cast<void*>(element)) U(std::forward<Args>(args)...);
    }
    template <typename U> bool operator==(const PixelAllocator<U>&) const noexcept { return true; }
};

} // namespace plat
