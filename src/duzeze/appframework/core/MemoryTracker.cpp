// The allocation records and the leak report.
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/core/AutoCrit.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/core/Trace.h"
#include "platform/sys/DebugOutput.h"

#include <cstring>
#include <ctime>

namespace {

// The dump rows pass toDebugger as false, so the debugger gets just the heading, the leak lines
// and the total.
void Emit(FILE* out, const std::string& text, bool toDebugger)
{
    std::fwrite(text.data(), 1, text.size(), out);
    if (toDebugger) plat::DebugOutput(text);
}

} // namespace

void MemoryTracker::Track(const void* block, size_t size, const char* file, int32_t line)
{
    if (!block || !IsEnabled()) return;
    AutoCrit guard(mLock);
    // Indexing creates or reuses the entry, so an address handed out again gets its new size and
    // position.
    AllocationRecord& r = mRecords[reinterpret_cast<uintptr_t>(block)];
    r.size = size;
    std::strncpy(r.file, file ? file : "", sizeof r.file - 1);
    // strncpy adds no terminator when the name fills the space, so the last byte is set by hand.
    r.file[sizeof r.file - 1] = '\0';
    r.line = line;
}

void MemoryTracker::Untrack(const void* block)
{
    if (!block || !IsEnabled()) return;
    AutoCrit guard(mLock);
    mRecords.erase(reinterpret_cast<uintptr_t>(block));
}

size_t MemoryTracker::Count() const
{
    AutoCrit guard(mLock);
    return mRecords.size();
}

void MemoryTracker::WriteReport(FILE* out)
{
    if (!out || !IsEnabled()) return;
    // The lock is held for the whole report. With the tracking operators built in, Release calls
    // Untrack before free, so another thread's recorded block stays readable until the dump is
    // done. Strings freed here pass through Untrack on this same thread, so the lock must let its
    // owner enter again.
    AutoCrit guard(mLock);
    time_t now = std::time(nullptr);
    char stamp[64] = "";
    tm local{};
    if (localtime_r(&now, &local)) asctime_r(&local, stamp); // ends with its own line end
    plat::DebugOutput("\n");
    Emit(out, FormatString("Memory Leak Report for %s\n", stamp), true);

    uint64_t total = 0;
    for (const auto& [address, record] : mRecords) {
        Emit(out,
             FormatString("%s(%d) : Leak %d byte%s\n", record.file, record.line, int(record.size),
                          record.size > 1 ? "s" : ""),
             true);
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(address);
        std::string hex, chars;
        for (size_t i = 0; i < record.size; ++i) {
            size_t k = i % 16;
            unsigned char b = bytes[i];
            char shown = (b < 0x20 || b > 0x7E) ? '.' : char(b);
            if (k == 0) {
                hex = FormatString("\t%02X ", b);
                chars = std::string("\t") + shown;
            } else {
                hex += FormatString("%02X ", b);
                chars += shown;
                if (k == 7) chars += ' ';
            }
            if (k == 15) Emit(out, hex + "\t" + chars + "\n", false);
        }
        // The loop has already written the full rows; this writes the rest. A 20-byte block leaves
        // n = 4, padded with 12 tabs and 12 dots, while a 32-byte block leaves nothing.
        size_t n = record.size % 16;
        if (n != 0) Emit(out, hex + std::string(16 - n, '\t') + chars + std::string(16 - n, '.'), false);
        Emit(out, "\n\n", false);
        total += record.size;
    }
    Emit(out, std::string(59, '-') + "\n", true);
    Emit(out, FormatString("Total Unfreed: %d bytes (%dKB)\n\n", int(total), int(total / 1024)), true);
}

bool MemoryTracker::WriteLeakReport(const std::string& folder)
{
    if (!IsEnabled()) return false;
    FILE* out = OpenDiagnosticFile(folder, "mem_leaks.txt", "w");
    if (!out) return false;
    WriteReport(out);
    std::fclose(out);
    return true;
}

void MemoryTracker::SetReportEnabled(bool on)
{
    mReport = on;
    // The exit work shuts down just the program-wide tracker, so turning the report on for another
    // instance registers nothing.
    if (on && this == &GetMemoryTracker()) RegisterMemoryTrackerExitWork();
}

void MemoryTracker::Shutdown()
{
    // The report comes first because it writes nothing once mEnabled is false. Clearing the
    // records frees them through MallocAllocator, so it does not come back into Untrack while the
    // lock is held.
    if (mReport) WriteLeakReport();
    AutoCrit guard(mLock);
    mEnabled.store(false, std::memory_order_release);
    mRecords.clear();
}

// ---- the program-wide tracker --------------------------------------------------------------------

namespace {

// Built in place and never destroyed, so releases during the end of the process still find it
// (disabled by then) instead of a destroyed object.
alignas(MemoryTracker) unsigned char gTrackerStorage[sizeof(MemoryTracker)];

void ShutdownTracker()
{
    GetMemoryTracker().Shutdown();
}

} // namespace

MemoryTracker& GetMemoryTracker()
{
    // The first release of memory may come from any file's start-up code, so building the tracker
    // registers no exit work: RegisterMemoryTrackerExitWork does, at a fixed place.
    static MemoryTracker* tracker = new (gTrackerStorage) MemoryTracker();
    return *tracker;
}

void RegisterMemoryTrackerExitWork()
{
    static const bool registered = [] {
        // atexit work runs in reverse order, so static objects finished after this point are
        // destroyed before the report and their releases are still recorded; those finished
        // earlier go after it.
        GetMemoryTracker();
        std::atexit(ShutdownTracker);
        return true;
    }();
    (void)registered;
}

void TrackAllocation(const void* block, size_t size, const char* file, int32_t line)
{
    GetMemoryTracker().Track(block, size, file, line);
}

void UntrackAllocation(const void* block)
{
    GetMemoryTracker().Untrack(block);
}

void WriteLeakReport()
{
    GetMemoryTracker().WriteLeakReport();
}
