// Memory for large pixel buffers. A frame streams several pictures and surfaces of a few MiB each
// through the processor; with small pages every row of such a picture starts a new page to
// translate, so buffers of 2 MiB and more start on a huge-page boundary and ask the system to back
// their whole 2 MiB pages with huge pages. Smaller buffers are plain heap blocks.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace plat {

// The smallest buffer that is placed for huge pages.
inline constexpr size_t kHugePageBytes = size_t(2) << 20;

// A block of at least one byte, released with std::free; null when there is no memory.
void* AllocatePixels(size_t bytes);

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
    void deallocate(T* block, size_t) noexcept { std::free(block); }
    template <typename U> bool operator==(const PixelAllocator<U>&) const noexcept { return true; }
};

} // namespace plat
