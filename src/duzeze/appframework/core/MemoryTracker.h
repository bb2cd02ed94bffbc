// Records blocks allocated with their source file and line, and lists the unfreed ones at exit.
#pragma once

#include "duzeze/appframework/core/CriticalSection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

// One recorded block.
struct AllocationRecord
{
    size_t size;
    char file[260];
    int32_t line;
};

namespace detail {
// Keeps the tracker's own bookkeeping off the global allocation operators, which call back into
// the tracker.
template <class T> struct MallocAllocator
{
    using value_type = T;
    MallocAllocator() = default;
    template <class U> MallocAllocator(const MallocAllocator<U>&) noexcept {}
    T* allocate(size_t n)
    {
        if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    template <class U> bool operator==(const MallocAllocator<U>&) const noexcept { return true; }
};
} // namespace detail

class MemoryTracker
{
public:
    MemoryTracker() = default;
    MemoryTracker(const MemoryTracker&) = delete;
    MemoryTracker& operator=(const MemoryTracker&) = delete;

    // Creates or overwrites the record of a block (the file name is cut to 259 characters).
    void Track(const void* block, size_t size, const char* file, int32_t line);
    // Forgets the block's record, when there is one.
    void Untrack(const void* block);
    size_t Count() const;

    // The leak report: every record in address order with a dump of its bytes, then the total.
    // Also sent to the debugger output. Nothing when the tracker is disabled.
    void WriteReport(FILE* out);
    // WriteReport into "mem_leaks.txt" in the folder ("" is the current one).
    bool WriteLeakReport(const std::string& folder = "");

    // The report switch; off unless a caller turns it on.
    void SetReportEnabled(bool on);
    bool IsReportEnabled() const { return mReport; }
    bool IsEnabled() const { return mEnabled.load(std::memory_order_acquire); }
    // Exit work: the report when the switch is on, then the tracker stops recording and lets go
    // of its records.
    void Shutdown();

private:
    using Records = std::map<uintptr_t, AllocationRecord, std::less<uintptr_t>,
                             detail::MallocAllocator<std::pair<const uintptr_t, AllocationRecord>>>;
    std::atomic<bool> mEnabled{true};
    bool mReport = false;
    mutable CriticalSection mLock;
    Records mRecords;
};

// The program-wide tracker behind the global allocation operators. It exists from its first use to
// the end of the process.
MemoryTracker& GetMemoryTracker();
// Registers the tracker's exit work (MemoryTracker::Shutdown) with the process's end work, once:
// the first call fixes its place in the reverse order. The program-wide objects call it at their
// fixed place; turning the report on calls it too, for programs without them.
void RegisterMemoryTrackerExitWork();
void TrackAllocation(const void* block, size_t size, const char* file, int32_t line);
void UntrackAllocation(const void* block);
void WriteLeakReport();
// Whether this build replaces the global allocation operators with the tracking ones (off in
// sanitizer builds, whose own allocator must stay in charge).
bool MemoryTrackerBuiltIn();
// Blocks handed out by the global allocation operators since the start (0 without the tracker).
uint64_t AllocationCount();

// Allocation forms that pass their source position; recorded when the tracker is built in.
void* operator new(size_t size, const char* file, int line);
void* operator new[](size_t size, const char* file, int line);
void operator delete(void* block, const char* file, int line) noexcept;
void operator delete[](void* block, const char* file, int line) noexcept;

// `KIT_NEW Type(args)` allocates with the caller's file and line.
#define KIT_NEW new (__FILE__, __LINE__)
