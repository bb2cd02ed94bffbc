// Crash hooks: fatal signals and uncaught C++ exceptions become one call of a handler, with a
// description of the fault, on the faulting thread (signals on an alternate stack).
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// One mapping of a file into the process (start inclusive, end exclusive).
struct MappedRegion
{
    uintptr_t start = 0;
    uintptr_t end = 0;
    const char* path = nullptr;
};

// The registers at the fault. On x86-64 every field is filled; elsewhere only pc, sp and fp.
struct FaultRegisters
{
    uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
    uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    uint64_t pc = 0, sp = 0, fp = 0;
    uint16_t cs = 0, gs = 0, fs = 0;
    uint64_t flags = 0;
};

// Finds the dynamic symbol holding an address: its name and start. False when none is known.
using SymbolLookup = bool (*)(uintptr_t address, const char** name, uintptr_t* start);

// Everything a crash report is made of. The pointers stay valid for the handler's call.
struct FaultDescription
{
    uint32_t code = 0;     // the fault's code in the classic exception numbering
    int signal = 0;        // the signal number; 0 for an uncaught exception
    uintptr_t address = 0; // the faulting instruction
    uint64_t threadId = 0; // the system's id of the faulting thread
    bool hasRegisters = false;
    FaultRegisters registers;
    const uintptr_t* stack = nullptr; // program counters, the faulting one first
    int stackDepth = 0;
    const MappedRegion* regions = nullptr; // the file mappings, in address order
    int regionCount = 0;
    const char* what = nullptr;          // the uncaught exception's text, or null
    SymbolLookup lookupSymbol = nullptr; // null: no symbol names
};

// Exception codes of the faults the hooks report.
constexpr uint32_t kCodeAccessViolation = 0xC0000005;
constexpr uint32_t kCodeStackOverflow = 0xC00000FD;
constexpr uint32_t kCodeCppException = 0xE06D7363;

// Called once per process on the faulting thread. It may not allocate, lock or use stdio (it
// can run inside a signal handler). When it returns the process ends at once.
using CrashHandler = void (*)(const FaultDescription& fault);

// Catches SIGSEGV, SIGBUS, SIGFPE and SIGILL on an alternate stack and uncaught C++ exceptions
// (SIGABRT stays with the system). Keeps the previous actions and terminate handler. The
// calling thread's alternate stack is set up here. False when the hooks could not be installed.
bool InstallCrashHooks(CrashHandler handler);
// Puts the kept actions and terminate handler back.
void RemoveCrashHooks();
bool CrashHooksInstalled();

// Set up for the whole life of a thread the program starts: the thread's own alternate signal
// stack and its stack bounds, so a stack overflow on it is caught. Does nothing while the hooks
// are not installed.
class CrashThreadGuard
{
public:
    CrashThreadGuard();
    ~CrashThreadGuard();
    CrashThreadGuard(const CrashThreadGuard&) = delete;
    CrashThreadGuard& operator=(const CrashThreadGuard&) = delete;

private:
    void* mStack = nullptr;
    size_t mSize = 0;
};

// The system's id of the calling thread.
uint64_t CurrentThreadId();

// The file mappings of the process, read from the system into the buffer: fills regions in
// address order and returns how many. Async-signal-safe.
int ReadMappedRegions(char* buffer, size_t size, MappedRegion* regions, int maxRegions);

// The dynamic symbol holding an address (through the dynamic linker's tables).
bool LookupDynamicSymbol(uintptr_t address, const char** name, uintptr_t* start);

// "sysname release version machine" of the running system; "SDL x.y.z" of the linked media
// library. Both are worked out on their first call and kept, so later calls are safe anywhere.
const char* SystemVersionText();
const char* MediaLibraryVersionText();

// The running executable's path, read when the hooks are installed (empty before).
const char* CrashExecutablePath();

// Starts the executable with the environment and returns at once; every descriptor above 2 is
// closed in the new process. Needs the hooks installed (the spawn's actions are prepared then);
// then it makes only system calls. False when it could not be started.
bool SpawnDetached(const char* path, char* const environment[]);

} // namespace plat
