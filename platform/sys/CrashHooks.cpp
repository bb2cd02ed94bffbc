// Crash hooks over POSIX signals, an alternate signal stack per thread, the terminate handler,
// the unwinder and the dynamic linker's symbol tables.
#include "platform/sys/CrashHooks.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

namespace plat {
namespace {

// Turns fatal signals and std::terminate into a FaultDescription, passes it to the installed
// handler and ends the process with _exit. Installation does the preparation beforehand: an
// alternate signal stack, the thread's stack bounds, cached version texts and the spawn actions.
// Both entry points fill the same static memory, and the gCrashing flag lets just one report go
// ahead. Other threads need a CrashThreadGuard, created after installation, to get an alternate
// stack and have their overflows recognised.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));
constexpr size_t kAltStackSize = 256 * 1024;
constexpr int kMaxFrames = 1001;
constexpr int kMaxRegions = 8192;
// Below and above a thread's stack limit, a fault counts as a stack overflow.
constexpr uintptr_t kStackLimitSlack = 64 * 1024;

// Memory the handlers use, reserved before any fault.
struct CrashMemory
{
    // The arrays hold two entries more than the frame limit, which leaves room for a faulting
    // address placed ahead of the unwound frames.
    void* frames[kMaxFrames + 2];
    uintptr_t stack[kMaxFrames + 2];
    char maps[1 << 20];
    MappedRegion regions[kMaxRegions];
    char what[1024];
    FaultDescription fault;
};

// Static because a fault may leave the heap or the stack unusable. The fault description points
// into it, so its stack, regions and text last until the process ends.
CrashMemory gMemory;
std::atomic<bool> gInstalled{false};
// Set by the first report and never cleared, as each report ends in _exit.
std::atomic<bool> gCrashing{false};
CrashHandler gHandler = nullptr;
// Index i belongs to kSignals[i]; removal relies on the two arrays keeping the same order.
struct sigaction gPreviousActions[kSignalCount];
std::terminate_handler gPreviousTerminate = nullptr;
void* gMainAltStack = nullptr;
char gExecutablePath[4096];
// Only the standard streams go to a spawned process: no lock, socket or window of ours.
posix_spawn_file_actions_t gSpawnActions;
bool gSpawnReady = false;

// The calling thread's stack: lowest usable address and its top.
thread_local uintptr_t tStackLow = 0;
thread_local uintptr_t tStackHigh = 0;

// Records the bounds for the calling thread only. On failure they stay 0, which NearStackLimit
// takes as unknown.
void RecordStackBounds()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &base, &size) == 0) {
        tStackLow = uintptr_t(base);
        tStackHigh = uintptr_t(base) + size;
    }
    pthread_attr_destroy(&attr);
}

// Maps a stack and registers it for the calling thread, as sigaltstack works per thread. Returns
// null on failure, with nothing left mapped.
void* MakeAltStack()
{
    void* stack = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack == MAP_FAILED) return nullptr;
    stack_t ss{};
    ss.ss_sp = stack;
    ss.ss_size = kAltStackSize;
    if (sigaltstack(&ss, nullptr) != 0) {
        munmap(stack, kAltStackSize);
        return nullptr;
    }
    return stack;
}

void DropAltStack(void* stack)
{
    if (!stack) return;
    stack_t ss{};
    ss.ss_flags = SS_DISABLE;
    stack_t current{};
    // Disabled before unmapping, or the kernel could deliver a signal onto memory that is gone. A
    // different stack registered in the meantime is left in place.
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == stack) sigaltstack(&ss, nullptr);
    munmap(stack, kAltStackSize);
}

// Accepts 64 KiB on either side of the lowest stack address: with a low end of 0x100000, addresses
// from 0xF0000 up to but not including 0x110000 count. The subtraction is clamped at 0 so that it
// cannot wrap.
bool NearStackLimit(uintptr_t address)
{
    if (tStackLow == 0) return false;
    const uintptr_t low = tStackLow > kStackLimitSlack ? tStackLow - kStackLimitSlack : 0;
    return address >= low && address < tStackLow + kStackLimitSlack;
}

uint32_t CodeOf(int sig, const siginfo_t* info, uintptr_t sp)
{
    switch (sig) {
    case SIGSEGV:
        // An overflow arrives as an ordinary SIGSEGV, so it is told apart by position. The stack
        // pointer is tested as well as the accessed address, since a large frame can touch memory
        // far from the limit. It has to be the interrupted code's pointer, because the handler
        // itself runs on the alternate stack.
        if (NearStackLimit(uintptr_t(info->si_addr)) || NearStackLimit(sp)) return kCodeStackOverflow;
        return kCodeAccessViolation;
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV:
            return 0xC0000094;
        case FPE_INTOVF:
            return 0xC0000095;
        case FPE_FLTDIV:
            return 0xC000008E;
        case FPE_FLTOVF:
            return 0xC0000091;
        case FPE_FLTUND:
            return 0xC0000093;
        case FPE_FLTRES:
            return 0xC000008F;
        case FPE_FLTINV:
            return 0xC0000090;
        case FPE_FLTSUB:
            return 0xC000008C;
        default:
            return 0xC0000090;
        }
    case SIGILL:
        return (info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG) ? 0xC0000096 : 0xC000001D;
    case SIGBUS:
        return info->si_code == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    default:
        return 0;
    }
}

// Copies the interrupted thread's registers from the signal context. On arm64 only pc, sp and the
// frame pointer (x29) are filled; on other processors the structure keeps the values it came with.
void ReadRegisters(const void* context, FaultRegisters& r)
{
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    const greg_t* g = uc->uc_mcontext.gregs;
    r.rax = uint64_t(g[REG_RAX]);
    r.rbx = uint64_t(g[REG_RBX]);
    r.rcx = uint64_t(g[REG_RCX]);
    r.rdx = uint64_t(g[REG_RDX]);
    r.rsi = uint64_t(g[REG_RSI]);
    r.rdi = uint64_t(g[REG_RDI]);
    r.r8 = uint64_t(g[REG_R8]);
    r.r9 = uint64_t(g[REG_R9]);
    r.r10 = uint64_t(g[REG_R10]);
    r.r11 = uint64_t(g[REG_R11]);
    r.r12 = uint64_t(g[REG_R12]);
    r.r13 = uint64_t(g[REG_R13]);
    r.r14 = uint64_t(g[REG_R14]);
    r.r15 = uint64_t(g[REG_R15]);
    r.pc = uint64_t(g[REG_RIP]);
    r.sp = uint64_t(g[REG_RSP]);
    r.fp = uint64_t(g[REG_RBP]);
    // Linux packs the segment registers into one 64-bit slot, 16 bits each: 0x0000000300020001
    // gives cs 1, gs 2 and fs 3.
    const uint64_t segments = uint64_t(g[REG_CSGSFS]);
    r.cs = uint16_t(segments);
    r.gs = uint16_t(segments >> 16);
    r.fs = uint16_t(segments >> 32);
    r.flags = uint64_t(g[REG_EFL]);
#elif defined(__aarch64__)
    r.pc = uc->uc_mcontext.pc;
    r.sp = uc->uc_mcontext.sp;
    r.fp = uc->uc_mcontext.regs[29];
#else
    (void)uc;
#endif
}

// Fills the stack from the unwinder, starting at the faulting instruction when the unwinder
// passes it; otherwise the faulting instruction comes first, then every frame.
void CollectStack(FaultDescription& fault, uintptr_t pc, int skip)
{
    // The unwinder also sees the reporting code's own frames. If pc is found at index 3 of 10
    // frames, entries 3 to 9 are kept and the depth is 7.
    const int count = backtrace(gMemory.frames, kMaxFrames);
    int start = -1;
    for (int i = 0; i < count && pc != 0; ++i)
        if (uintptr_t(gMemory.frames[i]) == pc) {
            start = i;
            break;
        }
    int depth = 0;
    // Without a match all but the first skip frames are kept, after pc if there is one. With pc
    // known, skip 0 and 10 frames, the depth is 11. Clamping skip to count covers an unwinder that
    // returned next to nothing.
    if (start < 0) {
        if (pc != 0) gMemory.stack[depth++] = pc;
        start = skip < count ? skip : count;
    }
    for (int i = start; i < count && depth < kMaxFrames; ++i)
        gMemory.stack[depth++] = uintptr_t(gMemory.frames[i]);
    fault.stack = gMemory.stack;
    fault.stackDepth = depth;
}

// Adds what signal and terminate reports share. The regions' paths point into gMemory.maps, so
// that buffer must not be reused while the fault is in use.
void FillCommon(FaultDescription& fault)
{
    fault.threadId = CurrentThreadId();
    fault.regionCount = ReadMappedRegions(gMemory.maps, sizeof(gMemory.maps), gMemory.regions, kMaxRegions);
    fault.regions = gMemory.regions;
    fault.lookupSymbol = LookupDynamicSymbol;
}

void OnSignal(int sig, siginfo_t* info, void* context)
{
    // A second fault, or one on another thread while the first is reported, ends the process.
    if (gCrashing.exchange(true)) _exit(128 + sig);
    FaultDescription& fault = gMemory.fault;
    fault = FaultDescription();
    fault.signal = sig;
    fault.hasRegisters = context != nullptr;
    // Registers come first: the address, the fault code and the start of the stack are all derived
    // from them.
    if (context) ReadRegisters(context, fault.registers);
    fault.address = uintptr_t(fault.registers.pc);
    fault.code = CodeOf(sig, info, uintptr_t(fault.registers.sp));
    FillCommon(fault);
    CollectStack(fault, fault.address, 0);
    if (gHandler) gHandler(fault);
    _exit(128 + sig);
}

void OnTerminate()
{
    // Stays null when no exception is active or the thrown object does not derive from
    // std::exception.
    const char* what = nullptr;
    if (std::exception_ptr current = std::current_exception()) {
        // Rethrowing is how the type of the current exception is found out; both catch clauses
        // keep it from leaving this function.
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            // At most 1023 characters are copied, so the last byte of the static buffer stays zero
            // and ends the text.
            std::strncpy(gMemory.what, e.what(), sizeof(gMemory.what) - 1);
            what = gMemory.what;
        } catch (...) {
        }
    }
    if (gCrashing.exchange(true)) _exit(134);
    FaultDescription& fault = gMemory.fault;
    fault = FaultDescription();
    fault.code = kCodeCppException;
    fault.what = what;
    FillCommon(fault);
    // The first frame is this function; the one after it is where the run time gave up.
    CollectStack(fault, 0, 1);
    // There is no faulting instruction here, so the first collected frame stands in as the
    // address.
    fault.address = fault.stackDepth > 0 ? fault.stack[0] : 0;
    if (gHandler) gHandler(fault);
    _exit(134);
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads digits up to the first other character and leaves p there; "1f-" gives 31 with p on the
// dash. Without a digit the value is 0 and p does not move.
uintptr_t ReadHexField(const char*& p, const char* end)
{
    uintptr_t value = 0;
    while (p < end && IsHexDigit(*p)) {
        const char c = *p++;
        // Setting bit 0x20 turns upper-case letters into lower case, so 'F' and 'f' both give 15.
        value = value * 16 + uintptr_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
}

} // namespace

uint64_t CurrentThreadId()
{
    return uint64_t(syscall(SYS_gettid));
}

bool InstallCrashHooks(CrashHandler handler)
{
    // A repeated call succeeds but keeps the first handler; to change it, remove the hooks first.
    if (gInstalled.load()) return true;
    gHandler = handler;
    // Loaded now, so the first call inside a handler finds the unwinder in place.
    void* warm[4];
    (void)backtrace(warm, 4);
    // The version texts are built and cached by these calls, so a later call from a crash handler
    // just returns stored text.
    Dl_info info;
    (void)dladdr(reinterpret_cast<void*>(&InstallCrashHooks), &info);
    (void)SystemVersionText();
    (void)MediaLibraryVersionText();
    // readlink writes no terminator, hence the spare byte. If it fails, the path becomes empty.
    const ssize_t n = readlink("/proc/self/exe", gExecutablePath, sizeof(gExecutablePath) - 1);
    gExecutablePath[n > 0 ? n : 0] = '\0';

    // The actions outlive RemoveCrashHooks, so a later installation reuses them. They close
    // descriptors 3 and up in the child. If preparing them fails, installation goes on and
    // SpawnDetached returns false.
    if (!gSpawnReady && posix_spawn_file_actions_init(&gSpawnActions) == 0)
        gSpawnReady = posix_spawn_file_actions_addclosefrom_np(&gSpawnActions, 3) == 0;

    RecordStackBounds();
    gMainAltStack = MakeAltStack();
    // Nothing has been hooked at this point, so a failure leaves signal handling as it was.
    if (!gMainAltStack) return false;

    struct sigaction action
    {
    };
    action.sa_sigaction = OnSignal;
    // SA_ONSTACK moves the handler to the alternate stack; after an overflow there would be no
    // room to run it on the normal one. SA_SIGINFO supplies the fault address and the registers.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &gPreviousActions[i]);
    gPreviousTerminate = std::set_terminate(OnTerminate);
    gInstalled.store(true);
    return true;
}

void RemoveCrashHooks()
{
    // The exchange makes a second call, or one without an installation, do nothing. Signal actions
    // are put back before the alternate stack is unmapped. Call this on the installing thread,
    // since that is where the stack is registered.
    if (!gInstalled.exchange(false)) return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &gPreviousActions[i], nullptr);
    std::set_terminate(gPreviousTerminate);
    DropAltStack(gMainAltStack);
    gMainAltStack = nullptr;
}

bool CrashHooksInstalled()
{
    return gInstalled.load();
}

CrashThreadGuard::CrashThreadGuard()
{
    // A thread guarded before the hooks are installed gets no alternate stack, and the guard does
    // not catch up later.
    if (!gInstalled.load()) return;
    RecordStackBounds();
    mStack = MakeAltStack();
    mSize = mStack ? kAltStackSize : 0;
}

CrashThreadGuard::~CrashThreadGuard()
{
    // Must run on the thread that created the guard, as only that thread can unregister its stack.
    DropAltStack(mStack);
}

// Parses the process's memory map in the caller's buffer without allocating. The returned paths
// point into that buffer, so it must outlive the regions. Returns the number of regions stored, 0
// if the map cannot be opened.
int ReadMappedRegions(char* buffer, size_t size, MappedRegion* regions, int maxRegions)
{
    if (size < 2 || maxRegions <= 0) return 0;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    size_t used = 0;
    // One read may return only part of the map, so reading goes on until the end, an error or a
    // full buffer. One byte is held back for the terminator.
    while (used < size - 1) {
        const ssize_t n = read(fd, buffer + used, size - 1 - used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        used += size_t(n);
    }
    close(fd);
    buffer[used] = '\0';

    // "start-end perms offset dev inode   path"; only whole lines with a file path count.
    int count = 0;
    char* line = buffer;
    char* const end = buffer + used;
    while (line < end && count < maxRegions) {
        char* eol = static_cast<char*>(std::memchr(line, '\n', size_t(end - line)));
        // A last line without its newline was cut off by the buffer's size, and its path could be
        // incomplete.
        if (!eol) break;
        *eol = '\0';
        const char* p = line;
        const uintptr_t start = ReadHexField(p, eol);
        if (p < eol && *p == '-') {
            ++p;
            const uintptr_t stop = ReadHexField(p, eol);
            // The first slash starts the path, as the fields before it contain none. Anonymous
            // memory and entries such as [stack] have no slash and are skipped.
            const char* path = static_cast<const char*>(std::memchr(p, '/', size_t(eol - p)));
            if (path && stop > start) {
                regions[count].start = start;
                regions[count].end = stop;
                regions[count].path = path;
                ++count;
            }
        }
        line = eol + 1;
    }
    return count;
}

// Finds the dynamic symbol nearest at or below the address. When there is none it returns false
// and leaves name and start untouched.
bool LookupDynamicSymbol(uintptr_t address, const char** name, uintptr_t* start)
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || !info.dli_sname || !info.dli_saddr)
        return false;
    *name = info.dli_sname;
    *start = uintptr_t(info.dli_saddr);
    return true;
}

const char* SystemVersionText()
{
    static char text[4 * sizeof(utsname{}.release) + 8];
    static std::atomic<bool> ready{false};
    if (!ready.load()) {
        utsname u{};
        if (uname(&u) == 0) {
            text[0] = '\0';
            const char* parts[] = {u.sysname, u.release, u.version, u.machine};
            size_t at = 0;
            for (int i = 0; i < 4; ++i) {
                // Each write checks that a byte remains for the terminator, so an overlong text
                // would be cut off rather than overrun the array.
                if (i > 0 && at + 1 < sizeof(text)) text[at++] = ' ';
                for (const char* c = parts[i]; *c && at + 1 < sizeof(text); ++c)
                    text[at++] = *c;
            }
            text[at] = '\0';
        }
        // Set even if uname failed; the text is then empty and is not tried again.
        ready.store(true);
    }
    return text;
}

const char* MediaLibraryVersionText()
{
    static char text[48];
    static std::atomic<bool> ready{false};
    if (!ready.load()) {
        SDL_version v{};
        SDL_GetVersion(&v);
        const int parts[] = {v.major, v.minor, v.patch};
        size_t at = 0;
        for (int i = 0; i < 3; ++i) {
            if (i > 0) text[at++] = '.';
            char digits[4];
            int n = 0;
            int value = parts[i];
            // Digits come out lowest first and are written back in reverse: 28 is stored as 8, 2
            // and appended as "28". The do loop makes a part of 0 yield one digit.
            do {
                digits[n++] = char('0' + value % 10);
                value /= 10;
            } while (value > 0 && n < 3);
            while (n > 0)
                text[at++] = digits[--n];
        }
        text[at] = '\0';
        ready.store(true);
    }
    return text;
}

const char* CrashExecutablePath()
{
    return gExecutablePath;
}

// Starts the program at exactly this path, without a PATH search and with no arguments beyond its
// own name. It does not wait for the child, and the child's pid is not handed back. Before a
// successful preparation by InstallCrashHooks it returns false.
bool SpawnDetached(const char* path, char* const environment[])
{
    if (!path || !*path || !gSpawnReady) return false;
    char* const argv[] = {const_cast<char*>(path), nullptr};
    pid_t pid = 0;
    // The actions were prepared at installation; spawning itself only makes system calls.
    return posix_spawn(&pid, path, &gSpawnActions, nullptr, argv, environment) == 0;
}

} // namespace plat
