// The crash catcher: hooks, the report (built without allocating, as it runs inside a signal
// handler), "crash.txt", the start of the report process, and the map-file resolver.
#include "duzeze/appframework/app/CrashCatcher.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/HTTPTransfer.h"
#include "duzeze/appframework/app/ProgramGlobals.h"
#include "duzeze/appframework/core/Common.h"

#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "platform/sys/Headless.h"
#include "platform/sys/UserFolder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

// Turns a fault into a text report, a "crash.txt" and a detached second process that shows it, and
// separately makes addresses and mangled names in report text readable. Ordinary code has to run
// first: Install and SetApplication copy the application's values into fixed buffers, reserve
// memory and build the second process's environment. A fault then comes in through OnFault to
// HandleFault, which builds the report, writes it out and starts that process from what was
// prepared. The name and map-file functions allocate freely, touch no member and work on the text
// they are given.
extern char** environ;

namespace Kit {
namespace detail {

// atoi's reading, clamped to 32 bits (the HTTP transfer's).
int32_t ReadClampedDecimal(const std::string& text);

// Appends text and numbers to a fixed buffer, cutting what does not fit. Async-signal-safe.
class TextWriter
{
public:
    // Terminates at once, so the buffer is a valid empty string even when nothing is ever put into
    // it.
    TextWriter(char* buffer, size_t size) : mBuffer(buffer), mSize(size) { Terminate(); }

    void Put(char c)
    {
        // One byte stays reserved for the terminator: a buffer of 4 holds at most 3 characters.
        // With size 0 the test fails for every character and nothing is written.
        if (mLength + 1 < mSize) mBuffer[mLength++] = c;
        Terminate();
    }
    void Put(const char* text)
    {
        // A null text counts as empty, so callers can pass optional strings unchecked.
        if (text)
            while (*text)
                Put(*text++);
    }
    void Put(std::string_view text)
    {
        for (char c : text)
            Put(c);
    }
    // At least minDigits hex digits.
    void Hex(uint64_t value, int minDigits, bool upper = true)
    {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char out[16];
        int n = 0;
        // Digits come out lowest first and are written back in reverse. The do-while gives zero
        // one digit. Hex(0x1A, 4) collects "A1", pads with two zeros and ends as "001A". A value
        // with more digits than minDigits is written in full, and 16 places hold any 64-bit value.
        do {
            out[n++] = digits[value & 15];
            value >>= 4;
        } while (value != 0 && n < 16);
        for (int i = n; i < minDigits; ++i)
            Put('0');
        while (n > 0)
            Put(out[--n]);
    }
    void Decimal(uint64_t value, int minDigits)
    {
        // The largest 64-bit value, 18446744073709551615, has exactly 20 digits.
        char out[20];
        int n = 0;
        do {
            out[n++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0 && n < 20);
        for (int i = n; i < minDigits; ++i)
            Put('0');
        while (n > 0)
            Put(out[--n]);
    }
    void Line(const char* text)
    {
        Put(text);
        Put("\r\n");
    }
    // Characters kept, without the terminator; text that was cut off is not counted.
    size_t Length() const { return mLength; }

private:
    void Terminate()
    {
        if (mSize > 0) mBuffer[mLength < mSize ? mLength : mSize - 1] = '\0';
    }
    char* mBuffer;
    size_t mSize;
    size_t mLength = 0;
};

// One row of the table that turns a fault code into the name printed in the report.
struct ExceptionName
{
    uint32_t code;
    const char* name;
};

// Looked up in this order; the first equal code wins. The last row ends the table.
constexpr ExceptionName kExceptionNameTable[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
    {0xFFFFFFFF, nullptr},
};

const char* ExceptionNameOf(uint32_t code)
{
    for (const ExceptionName& entry : kExceptionNameTable) {
        // The end row is tested before the comparison, so a fault code of 0xFFFFFFFF also finds no
        // name.
        if (entry.code == 0xFFFFFFFF) break;
        if (entry.code == code) return entry.name;
    }
    // Null makes BuildCrashReport print "Unknown exception:" with the bare code.
    return nullptr;
}

// Copies into a fixed buffer, cutting what does not fit and always terminating when size is above
// 0. A null text gives an empty string.
void CopyText(char* out, size_t size, const char* text)
{
    TextWriter writer(out, size);
    writer.Put(text);
}

// Writes everything, across short writes and interruptions.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure too, otherwise the loop could spin forever without
        // progress.
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The hook is a plain function without an object argument, so the catcher it should reach is kept
// here. Null means that faults are ignored by OnFault.
CrashCatcher* gInstalledCatcher = nullptr;

void OnFault(const plat::FaultDescription& fault)
{
    if (gInstalledCatcher) gInstalledCatcher->HandleFault(fault);
}

// Upper bound of a report including its terminator; TextWriter cuts whatever goes beyond it.
constexpr size_t kReportSize = 512 * 1024;
// Number of pointers in the environment block, counting our own entries and the closing null.
constexpr int kMaxEnvironment = 4096;

// The demangled form of a name, or the name itself when the demangler cannot read it.
std::string Undecorate(const std::string& name)
{
    int status = 0;
    // With no output buffer given, the demangler allocates the result with malloc and passes
    // ownership to the caller, hence the free below. It returns null for a name it cannot read.
    char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (!plain) return name;
    std::string result = status == 0 ? std::string(plain) : name;
    std::free(plain);
    return result;
}

} // namespace detail

// Works on the form that BuildCrashReport gives a stack line: " _Z3foov+0x1A" becomes "
// foo()+0x1A". Only a name that starts a word and is directly followed by "+0x" is replaced, so a
// "_Z" in the middle of another identifier stays.
void CrashCatcher::DemangleSymbols(std::string& text)
{
    // The stack lines name functions as "<mangled name>+0x<offset>"; mangled names start "_Z".
    size_t at = 0;
    while ((at = text.find("_Z", at)) != std::string::npos) {
        const bool startsWord =
            at == 0 || text[at - 1] == ' ' || text[at - 1] == '\t' || text[at - 1] == '\n' || text[at - 1] == '(';
        size_t end = at;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
                                     text[end] == '.' || text[end] == '$'))
            ++end;
        // A rejected candidate is skipped as a whole. Comparing at the very end of the text is
        // allowed and simply gives no match.
        if (!startsWord || text.compare(end, 3, "+0x") != 0) {
            at = end > at ? end : at + 2;
            continue;
        }
        const std::string plain = detail::Undecorate(text.substr(at, end - at));
        text.replace(at, end - at, plain);
        // The search goes on behind the inserted name, so the result of a replacement is never
        // examined again, and a name that stayed mangled cannot be found twice.
        at += plain.size();
    }
}

// The whole report buffer is allocated here, because the fault handler must not allocate.
CrashCatcher::CrashCatcher(HTTPTransfer& transfer) : mTransfer(transfer), mReport(detail::kReportSize)
{
    mReport[0] = '\0';
}

CrashCatcher::~CrashCatcher()
{
    JoinSubmit();
    // Also clears the global pointer, so a later fault cannot reach a destroyed object. Does
    // nothing when this object holds no hooks.
    Uninstall();
}

bool CrashCatcher::Install()
{
    if (mInstalled) return true;
    // Another catcher already holds the hooks; it keeps them and this call fails.
    if (detail::gInstalledCatcher && detail::gInstalledCatcher != this) return false;
    const std::string userFolder = plat::UserDataFolder();
    if (mDataFolder[0] == '\0' && !userFolder.empty())
        detail::CopyText(mDataFolder, sizeof(mDataFolder), plat::NativePath(userFolder).c_str());
    (void)GetSystemInfoText();
    // Reserved now so that StartReportProcess only has to fill in pointers. While this vector is
    // empty, StartReportProcess returns without starting anything.
    mEnvironment.assign(detail::kMaxEnvironment, nullptr);
    PrepareReportEnvironment();
    // Set before the hooks go in, since a fault may arrive as soon as they are active and OnFault
    // looks here.
    detail::gInstalledCatcher = this;
    if (!plat::InstallCrashHooks(detail::OnFault)) {
        // Cleared on failure so that another catcher can still be installed.
        detail::gInstalledCatcher = nullptr;
        return false;
    }
    mInstalled = true;
    return true;
}

void CrashCatcher::Uninstall()
{
    // Only the object whose Install succeeded gets past this line; another catcher being destroyed
    // leaves the active one's hooks and global pointer alone.
    if (!mInstalled) return;
    plat::RemoveCrashHooks();
    detail::gInstalledCatcher = nullptr;
    mInstalled = false;
}

void CrashCatcher::SetApplication(AppBase* app)
{
    // HandleFault follows this pointer, so it has to be set to null before the application object
    // is deleted.
    mApp = app;
    RefreshApplicationInfo();
}

void CrashCatcher::RefreshApplicationInfo()
{
    // Has to come first: PrepareReportEnvironment builds its entries from the strings that
    // CaptureApplication fills.
    CaptureApplication();
    PrepareReportEnvironment();
}

// Takes the values twice: into fixed arrays that the fault handler can read without touching the
// application's strings, and into std::string members from which PrepareReportEnvironment builds
// the second process's environment.
void CrashCatcher::CaptureApplication()
{
    // The handler reads these fields; the flag goes last on and first off.
    mCapturedApplication = false;
    // Without an application only the two flags are cleared. The strings and the data folder keep
    // their last values.
    if (!mApp) {
        mHasApplication = false;
        return;
    }
    detail::CopyText(mCapturedProduct, sizeof(mCapturedProduct), mApp->mProductName.c_str());
    detail::CopyText(mCapturedVersion, sizeof(mCapturedVersion), mApp->mProductVersion.c_str());
    mCapturedStartTick = mApp->mStartTick;
    mCapturedMainThread = mApp->mMainThreadSystemId;
    // The application's folder replaces the user folder that Install put in as a fallback; when it
    // is empty the earlier folder stays. The trailing slash goes because WriteCrashFile appends
    // "/crash.txt".
    const std::string appFolder = GetAppDataFolder();
    if (!appFolder.empty())
        detail::CopyText(mDataFolder, sizeof(mDataFolder),
                         RemoveTrailingSlash(plat::NativePath(appFolder)).c_str());
    mHasApplication = true;
    mProductName = mApp->mProductName;
    mProductVersion = mApp->mProductVersion;
    mUploadHost = gCrashUploadHost;
    mReportParams.clear();
    mApp->GetCrashReportParams(mReportParams);
    mCapturedApplication = true;
}

// ---------------------------------------------------------------------------------------------
// The report

bool CrashCatcher::GetLogicalAddress(const plat::MappedRegion* regions, int regionCount, uintptr_t address,
                                     char* module, size_t moduleLength, uint32_t& section, uint64_t& offset)
{
    // Section and offset are zeroed and the path emptied before the search, so BuildCrashReport
    // can print the results without testing the return value: an address outside every mapped file
    // shows as 0000:00000000.
    section = 0;
    offset = 0;
    if (module && moduleLength > 0) module[0] = '\0';
    for (int i = 0; i < regionCount; ++i) {
        const plat::MappedRegion& region = regions[i];
        if (address < region.start || address >= region.end || !region.path) continue;
        // The section is one more than the number of mappings of the same file that start lower,
        // whatever order the regions come in. With a file mapped at 0x1000-0x2000 and
        // 0x2000-0x3000, address 0x2010 gives section 2, offset 0x10.
        uint32_t index = 1;
        for (int j = 0; j < regionCount; ++j)
            if (regions[j].start < region.start && regions[j].path &&
                std::strcmp(regions[j].path, region.path) == 0)
                ++index;
        section = index;
        offset = address - region.start;
        if (module) detail::CopyText(module, moduleLength, region.path);
        return true;
    }
    return false;
}

// Returns a pointer into the given path, not a copy. A path without a separator comes back whole,
// one that ends in a separator gives an empty string. The path must not be null.
const char* CrashCatcher::GetFileNamePart(const char* path)
{
    const char* part = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') part = p + 1;
    return part;
}

size_t CrashCatcher::FormatApplicationLines(char* out, size_t size, const char* product, const char* version,
                                            uint32_t startTick, uint32_t now, bool windowed,
                                            uint64_t mainThreadId)
{
    detail::TextWriter w(out, size);
    // Unsigned subtraction stays right when the tick counter wraps once: start 0xFFFFFF00 and now
    // 0x00000F00 give 0x1000, that is 4096 ticks or 4 seconds. A result of 3725 seconds is printed
    // as 01:02:05.
    const uint32_t seconds = (now - startTick) / 1000;
    w.Put("Product: ");
    w.Line(product);
    w.Put("Version: ");
    w.Line(version);
    w.Put("Time Loaded: ");
    w.Decimal(seconds / 3600, 2);
    w.Put(':');
    w.Decimal(seconds / 60 % 60, 2);
    w.Put(':');
    w.Decimal(seconds % 60, 2);
    w.Put("\r\nFullscreen: ");
    w.Put(windowed ? "No" : "Yes");
    w.Put("\r\nPrimary ThreadId: ");
    w.Hex(mainThreadId, 1);
    w.Put("\r\n");
    return w.Length();
}

// Writes the lines anew on every call into the member buffer, so an earlier returned view shows
// the new content afterwards. The media library's line appears only once an application has been
// captured.
std::string_view CrashCatcher::GetSystemInfoText()
{
    detail::TextWriter w(mSystemInfo, sizeof(mSystemInfo));
    w.Put("System Ver: ");
    w.Line(plat::SystemVersionText());
    if (mCapturedApplication) {
        w.Put("SDL Ver: ");
        w.Line(plat::MediaLibraryVersionText());
    }
    return std::string_view(mSystemInfo, w.Length());
}

// Puts the report together from top to bottom: exception, logical address, stack, registers,
// system lines, application lines. Code 0xC0000005 starts it with "Exception: Access Violation
// (code 0xc0000005)". The section and offset widths of 4 and 8 digits are what
// ResolveMapFileAddresses searches for, and "+0x" after a symbol is what DemangleSymbols needs;
// change them together.
std::string_view CrashCatcher::BuildCrashReport(const plat::FaultDescription& fault)
{
    detail::TextWriter w(mReport.data(), mReport.size());
    const char* name = detail::ExceptionNameOf(fault.code);
    if (name) {
        w.Put("Exception: ");
        w.Put(name);
        w.Put(" (code 0x");
    } else {
        w.Put("Unknown exception: (code 0x");
    }
    w.Hex(fault.code, 1, false);
    w.Put(") at address ");
    w.Hex(fault.address, 16);
    w.Put(" in thread ");
    w.Hex(fault.threadId, 1);
    w.Put("\r\n");
    if (fault.what) {
        w.Put("What: ");
        w.Line(fault.what);
    }

    char module[2048];
    uint32_t section = 0;
    uint64_t offset = 0;
    GetLogicalAddress(fault.regions, fault.regionCount, fault.address, module, sizeof(module), section,
                      offset);
    w.Put("Module: ");
    w.Line(GetFileNamePart(module));
    w.Put("Logical Address: ");
    w.Hex(section, 4);
    w.Put(':');
    w.Hex(offset, 8);
    w.Put("\r\n\r\n");

    // The title goes into its own buffer alongside the report and is read through GetErrorTitle.
    detail::TextWriter title(mTitle, sizeof(mTitle));
    title.Put("Exception at ");
    title.Hex(section, 4);
    title.Put(':');
    title.Hex(offset, 8);

    // The stack: "<pc> <section>:<offset> <module>" and the dynamic symbol when one is known.
    for (int i = 0; i < fault.stackDepth; ++i) {
        const uintptr_t pc = fault.stack[i];
        char frameModule[260];
        uint32_t frameSection = 0;
        uint64_t frameOffset = 0;
        GetLogicalAddress(fault.regions, fault.regionCount, pc, frameModule, sizeof(frameModule),
                          frameSection, frameOffset);
        w.Hex(pc, 16);
        w.Put(' ');
        w.Hex(frameSection, 4);
        w.Put(':');
        w.Hex(frameOffset, 8);
        w.Put(' ');
        w.Put(GetFileNamePart(frameModule));
        const char* symbol = nullptr;
        uintptr_t symbolStart = 0;
        // The name is written as found, still mangled, since demangling allocates. At most 512
        // characters of it are copied, so that one long template name cannot use up the report.
        if (fault.lookupSymbol && fault.lookupSymbol(pc, &symbol, &symbolStart) && symbol) {
            w.Put(' ');
            for (int c = 0; symbol[c] && c < 512; ++c)
                w.Put(symbol[c]);
            w.Put("+0x");
            w.Hex(pc - symbolStart, 1);
        }
        w.Put("\r\n");
    }
    w.Put("\r\n");

    if (fault.hasRegisters) {
        const plat::FaultRegisters& r = fault.registers;
#if defined(__x86_64__)
        // Held as a table in a local array so that printing needs no allocation. The first row
        // fills only six of its eight places.
        const struct
        {
            const char* name;
            uint64_t value;
        } rows[2][8] = {
            {{"RAX:", r.rax},
             {" RBX:", r.rbx},
             {" RCX:", r.rcx},
             {" RDX:", r.rdx},
             {" RSI:", r.rsi},
             {" RDI:", r.rdi}},
            {{"R8:", r.r8},
             {" R9:", r.r9},
             {" R10:", r.r10},
             {" R11:", r.r11},
             {" R12:", r.r12},
             {" R13:", r.r13},
             {" R14:", r.r14},
             {" R15:", r.r15}},
        };
        for (const auto& row : rows) {
            for (const auto& reg : row) {
                // The unfilled places of the first row have a null name, which ends that row.
                if (!reg.name) break;
                w.Put(reg.name);
                w.Hex(reg.value, 16);
            }
            w.Put("\r\n");
        }
        w.Put("RIP:");
        w.Hex(r.pc, 16);
        w.Put(" RSP:");
        w.Hex(r.sp, 16);
        w.Put("  RBP:");
        w.Hex(r.fp, 16);
        w.Put("\r\nCS:");
        w.Hex(r.cs, 4);
        w.Put(" GS:");
        w.Hex(r.gs, 4);
        w.Put(" FS:");
        w.Hex(r.fs, 4);
        w.Put("\r\nFlags:");
        w.Hex(r.flags, 8);
        w.Put("\r\n");
#else
        w.Put("PC:");
        w.Hex(r.pc, 16);
        w.Put(" SP:");
        w.Hex(r.sp, 16);
        w.Put("  FP:");
        w.Hex(r.fp, 16);
        w.Put("\r\n");
#endif
        w.Put("\r\n");
    }

    w.Put(GetSystemInfoText());

    if (mCapturedApplication) {
        char lines[1024];
        // The screen mode is read from the application at the time of the fault, while the other
        // values are the copies taken earlier.
        const bool windowed = mApp ? mApp->mWindowedRequested : true;
        const size_t n =
            FormatApplicationLines(lines, sizeof(lines), mCapturedProduct, mCapturedVersion,
                                   mCapturedStartTick, plat::TickCount(), windowed, mCapturedMainThread);
        if (n > 0) {
            w.Put("\r\n");
            w.Put(std::string_view(lines, n));
        }
    }
    mReportLength = w.Length();
    return std::string_view(mReport.data(), mReportLength);
}

// Tries the current folder, then the data folder, then standard error. HandleFault starts the
// report process only when a path comes back, because that process is given the file's path and
// not the text.
const char* CrashCatcher::WriteCrashFile(std::string_view report)
{
    auto writeTo = [&](const char* path) {
        // Never through a link and only into a regular file (a FIFO cannot hold the open up): what
        // stands under the name otherwise is left as it is and the next folder is tried. It is
        // emptied once it is known to be a file of its own.
        plat::ReadResult fault;
        const int fd = plat::OpenOwnDescriptor(path, O_WRONLY, 0644, fault);
        if (fd < 0) return false;
        if (ftruncate(fd, 0) != 0) {
            close(fd);
            return false;
        }
        // Both writes must succeed for the file to count as written; otherwise the next place is
        // tried.
        const bool ok = detail::WriteAll(fd, report.data(), report.size()) && detail::WriteAll(fd, "\r\n", 2);
        close(fd);
        return ok;
    };
    if (writeTo("crash.txt")) {
        detail::CopyText(mCrashFilePath, sizeof(mCrashFilePath), "crash.txt");
        return mCrashFilePath;
    }
    if (mDataFolder[0] != '\0') {
        // The path is built directly in the member that is returned. It always fits: at most 4095
        // characters of folder and 10 of "/crash.txt" make 4105, below the 4200 reserved.
        detail::TextWriter path(mCrashFilePath, sizeof(mCrashFilePath));
        path.Put(mDataFolder);
        path.Put("/crash.txt");
        if (writeTo(mCrashFilePath)) return mCrashFilePath;
    }
    // Emptied because the attempt above may have left the path of a file that could not be
    // written.
    mCrashFilePath[0] = '\0';
    (void)detail::WriteAll(2, report.data(), report.size());
    (void)detail::WriteAll(2, "\r\n", 2);
    return nullptr;
}

void CrashCatcher::HandleFault(const plat::FaultDescription& fault)
{
    // Marked before any other work, so that other code looking at the flag can already see it
    // while the report is being built.
    if (mApp) mApp->mCrashed.store(true);
    const std::string_view report = BuildCrashReport(fault);
    const char* path = WriteCrashFile(report);
    if (mShowErrorWindow && path) StartReportProcess(path);
    // The application's own crash work (silence the music, hide the window) comes after the
    // report is safe on disk and its window on the way: it is not limited to what a signal handler
    // may safely do, and a lock held by the faulting code could block it. An alarm ends the
    // process should it block; a fault inside it ends the process at once.
    if (mApp) {
        alarm(3);
        mApp->OnCrash();
    }
}

// ---------------------------------------------------------------------------------------------
// The report process's start

void CrashCatcher::PrepareReportEnvironment()
{
    // Parameter names and values are turned into hex so that '=' and ';' inside them cannot be
    // mistaken for the separators. The pair "a" and "1;" becomes "61=313b;".
    auto hex = [](const std::string& text) {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (unsigned char c : text) {
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    };
    std::vector<std::string> entries;
    entries.push_back("QUORVALE_CRASH_PRODUCT=" + mProductName);
    entries.push_back("QUORVALE_CRASH_VERSION=" + mProductVersion);
    entries.push_back("QUORVALE_CRASH_HOST=" + mUploadHost);
    entries.push_back(std::string("QUORVALE_CRASH_APP=") + (mHasApplication ? "1" : "0"));
    // The value at this moment is what gets passed on. A later change of mAllowSubmit reaches the
    // report process only after the entries are built again, for example by
    // RefreshApplicationInfo.
    entries.push_back(std::string("QUORVALE_CRASH_SUBMIT=") + (mAllowSubmit ? "1" : "0"));
    std::string params;
    for (const auto& entry : mReportParams)
        params += hex(entry.first) + "=" + hex(entry.second) + ";";
    entries.push_back("QUORVALE_CRASH_PARAMS=" + params);
    if (plat::IsHeadless()) entries.push_back("QUORVALE_HEADLESS=1");
    // The handler reads the old block until the new one is complete; no fault handler runs
    // during a swap that matters, since a fault here ends the process without a window anyway.
    mEnvironmentEntries.swap(entries);
}

// Fills the reserved pointer block and starts the executable again. The variable naming the report
// file is what puts the new process into report mode.
void CrashCatcher::StartReportProcess(const char* reportPath)
{
    if (mEnvironment.empty()) return;
    // The buffer is large enough for the longest path: 21 characters of name, '=' and up to 4199
    // of path make 4221, below 4300.
    detail::TextWriter variable(mReportVariable, sizeof(mReportVariable));
    variable.Put(kReportVariable);
    variable.Put('=');
    variable.Put(reportPath);

    // The inherited environment without our own entries, then ours.
    size_t n = 0;
    // Leaves room for our entries, the report variable and the closing null. With 6 entries, 4096
    // - 6 - 2 = 4088 inherited ones fit, and 4088 + 6 + 1 + 1 fills the block exactly. Inherited
    // variables beyond that are dropped, never our own.
    const size_t limit = mEnvironment.size() - mEnvironmentEntries.size() - 2;
    for (char** entry = environ; entry && *entry && n < limit; ++entry) {
        // The first 14 characters cover every variable beginning "QUORVALE_CRASH", including an
        // inherited report path, so no name appears twice with an old value. The steps variable
        // begins differently and is passed on.
        if (std::strncmp(*entry, "QUORVALE_CRASH", 14) == 0) continue;
        if (plat::IsHeadless() && std::strncmp(*entry, "QUORVALE_HEADLESS=", 18) == 0) continue;
        mEnvironment[n++] = *entry;
    }
    // The block only points into these strings and into mReportVariable, so neither may change
    // before the process has been started.
    for (std::string& entry : mEnvironmentEntries)
        mEnvironment[n++] = entry.data();
    mEnvironment[n++] = mReportVariable;
    mEnvironment[n] = nullptr;
    (void)plat::SpawnDetached(plat::CrashExecutablePath(), mEnvironment.data());
}

// ---------------------------------------------------------------------------------------------
// Map files

bool CrashCatcher::ParseHex(std::string_view text, uint32_t& value)
{
    uint32_t result = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else
            return false;
        // "1F" gives 1, then 1 * 16 + 15 = 31. More than eight digits would push the highest ones
        // out of the 32 bits; the callers here pass four or eight.
        result = result * 16 + digit;
    }
    // Written only on success; after a failure the caller's variable still has its old value.
    value = result;
    return true;
}

namespace detail {

using MapKey = std::pair<uint32_t, uint32_t>;

// Source file and line number belonging to one address of the map.
struct MapLine
{
    std::string file;
    int32_t line = 0;
};

// The entry with the greatest key not above the address, in the address's segment.
template <class Map> const typename Map::value_type* FindCovering(const Map& map, const MapKey& key)
{
    // upper_bound finds the first entry above the address, and the one before it covers it. With
    // entries at 1:1000 and 1:2000, address 1:1FFF finds 1:1000. Address 2:0010 steps back to
    // 1:2000, whose segment differs, so nothing covers it. The last entry of a segment covers
    // everything after it there.
    auto it = map.upper_bound(key);
    if (it == map.begin()) return nullptr;
    --it;
    return it->first.first == key.first ? &*it : nullptr;
}

} // namespace detail

// Reads the map line by line into two sorted tables, one of symbols and one of source lines, then
// walks through the text once and replaces the addresses that a symbol covers.
void CrashCatcher::ResolveMapFileAddresses(std::string& text, const std::string& mapFile)
{
    std::map<detail::MapKey, std::string> symbols;
    std::map<detail::MapKey, detail::MapLine> lines;
    std::string sourceFile;

    size_t start = 0;
    while (start < mapFile.size()) {
        size_t end = mapFile.find('\n', start);
        if (end == std::string::npos) end = mapFile.size();
        std::string_view line(mapFile.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // A symbol row has the segment in columns 1 to 4, a colon in column 5, the offset in 6 to
        // 13 and the name from column 21 to the next blank. The length test keeps all these
        // positions inside the line. A row whose name is not followed by a blank is skipped.
        if (line.size() > 22 && line[5] == ':') {
            uint32_t segment = 0, offset = 0;
            if (!ParseHex(line.substr(1, 4), segment) || !ParseHex(line.substr(6, 8), offset)) continue;
            if (line[20] != ' ') continue;
            const size_t blank = line.find(' ', 21);
            if (blank == std::string_view::npos) continue;
            // When several symbols share an address, the last one in the map wins.
            symbols[{segment, offset}] = std::string(line.substr(21, blank - 21));
        } else if (line.substr(0, 12) == "Line numbers") {
            // The source file stands between the first '(' and the last ')': "Line numbers for
            // a.obj(C:\src\a.cpp) segment .text" gives "C:\src\a.cpp". It applies to the number
            // rows that follow, until the next such heading.
            const size_t open = line.find('(');
            const size_t from = open == std::string_view::npos ? 0 : open + 1;
            const size_t close = line.rfind(')');
            const size_t to = (close == std::string_view::npos || close < from) ? line.size() : close;
            sourceFile = std::string(line.substr(from, to - from));
        } else if (!sourceFile.empty() && line.size() == 80) {
            for (size_t base = 0; base < 80; base += 20) {
                uint32_t segment = 0, offset = 0;
                if (!ParseHex(line.substr(base + 7, 4), segment) ||
                    !ParseHex(line.substr(base + 12, 8), offset))
                    continue;
                const int32_t number = detail::ReadClampedDecimal(std::string(line.substr(base, 6)));
                lines[{segment, offset}] = detail::MapLine{sourceFile, number};
            }
        }
    }
    // Source lines alone are not enough: without symbols the text stays unchanged.
    if (symbols.empty()) return;

    for (size_t i = 0; i < text.size(); ++i) {
        // A colon counts only with four characters before it and eight after it, which keeps both
        // substr calls within the text.
        if (text[i] != ':' || i < 4 || text.size() - i - 1 < 8) continue;
        uint32_t segment = 0, offset = 0;
        if (!ParseHex(std::string_view(text).substr(i - 4, 4), segment) ||
            !ParseHex(std::string_view(text).substr(i + 1, 8), offset))
            continue;
        const detail::MapKey key{segment, offset};
        const auto* symbol = detail::FindCovering(symbols, key);
        if (!symbol) continue;
        std::string replacement = detail::Undecorate(symbol->second);
        // An address exactly at a symbol's start gets the bare name. With "foo" at 1:1000,
        // "0001:00001010" becomes "foo+0x10".
        if (offset != symbol->first.second)
            replacement += FormatString("+0x%X", offset - symbol->first.second);
        if (const auto* line = detail::FindCovering(lines, key))
            replacement += FormatString("\r\n    %s line %d +0x%X", line->second.file.c_str(),
                                        line->second.line, offset - line->first.second);
        // 13 characters are replaced: four of segment, the colon and eight of offset.
        text.replace(i - 4, 13, replacement);
        // Going on after the inserted text: a name that itself looks like an address is never
        // resolved again (which could grow the text without end).
        i = i - 4 + replacement.size() - 1;
    }
}

// The folder's entries come in no fixed order, so the smallest name is kept to make the choice
// repeatable. An empty folder name means the current one. False leaves the text as it was; true
// means that a map was read, not that an address was replaced.
bool CrashCatcher::ResolveMapFileAddressesInFolder(std::string& text, const std::string& folder)
{
    const std::string native = plat::NativePath(folder.empty() ? "." : folder);
    DIR* dir = opendir(native.c_str());
    if (!dir) return false;
    std::string first;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Longer than four characters, so a file named just ".map" does not count. The comparison
        // is case-sensitive.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".map") == 0 &&
            (first.empty() || name < first) && plat::IsFile(native + "/" + name))
            first = name;
    }
    closedir(dir);
    if (first.empty()) return false;
    std::string content;
    if (!plat::ReadWholeFile(native + "/" + first, content)) return false;
    ResolveMapFileAddresses(text, content);
    return true;
}

} // namespace Kit
