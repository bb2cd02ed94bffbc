// The global allocation operators. With the tracker built in they replace the standard ones:
// blocks come from the C heap, the file-and-line forms are recorded, and every release forgets its
// record. Without it (sanitizer builds) the file-and-line forms only forward to the standard ones.
#include "duzeze/appframework/core/MemoryTracker.h"

#include <cstdlib>
#include <new>

#if defined(QUORVALE_MEMORY_TRACKER) && QUORVALE_MEMORY_TRACKER

namespace {

std::atomic<uint64_t> gAllocations{0};

// malloc with the standard new-handler loop. Throws std::bad_alloc when the heap is exhausted
// and no handler frees anything.
void* Allocate(size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    for (;;) {
        if (void* p = std::malloc(size ? size : 1)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* AllocateNoThrow(size_t size) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void Release(void* block) noexcept
{
    if (!block) return;
    UntrackAllocation(block);
    std::free(block);
}

} // namespace

bool MemoryTrackerBuiltIn()
{
    return true;
}

uint64_t AllocationCount()
{
    return gAllocations.load(std::memory_order_relaxed);
}

void* operator new(size_t size)
{
    return Allocate(size);
}
void* operator new[](size_t size)
{
    return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(size);
}
void operator delete(void* block) noexcept
{
    Release(block);
}
void operator delete[](void* block) noexcept
{
    Release(block);
}
void operator delete(void* block, size_t) noexcept
{
    Release(block);
}
void operator delete[](void* block, size_t) noexcept
{
    Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}

void* operator new(size_t size, const char* file, int line)
{
    void* block = Allocate(size);
    TrackAllocation(block, size, file, line);
    return block;
}

void* operator new[](size_t size, const char* file, int line)
{
    void* block = Allocate(size);
    TrackAllocation(block, size, file, line);
    return block;
}

void operator delete(void* block, const char*, int) noexcept
{
    Release(block);
}
void operator delete[](void* block, const char*, int) noexcept
{
    Release(block);
}

#else

bool MemoryTrackerBuiltIn()
{
    return false;
}

uint64_t AllocationCount()
{
    return 0;
}

void* operator new(size_t size, const char*, int)
{
    return ::operator new(size);
}
void* operator new[](size_t size, const char*, int)
{
    return ::operator new[](size);
}
void operator delete(void* block, const char*, int) noexcept
{
    ::operator delete(block);
}
void operator delete[](void* block, const char*, int) noexcept
{
    ::operator delete[](block);
}

#endif
