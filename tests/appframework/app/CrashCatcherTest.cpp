// The crash catcher: the report of an injected fault, "crash.txt", the map-file resolver, the
// crash windows and upload against a server on 127.0.0.1, and real faults in probe programs.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/CrashCatcher.h"
#include "duzeze/appframework/app/CrashWindows.h"
#include "duzeze/appframework/app/HTTPTransfer.h"
#include "duzeze/appframework/core/Common.h"

#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/MultiLineEditWidget.h"

#include "platform/sys/Clock.h"
#include "platform/win/NullWindow.h"
#include "platform/win/KeyChord.h"

#include "appframework/CrashTestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <new>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Checks crash handling from the inside out, starting with hand-made fault data and ending with
// programs that really die. The report tests fill a fault description themselves and compare the
// text built from it, so the results do not depend on where code is loaded. The window tests put
// messages into a headless window, step it by hand and then look at titles, pixels and the
// requests a local server recorded. The last group starts separate programs, because a real fault
// would end the test process, and judges them by exit status, stderr and "crash.txt". Tests that
// replace the process-wide clock or current folder put it back before they end, since later tests
// share both.
extern char** environ;

// Counts the global allocations while a test asks for it. Builds that replace the operators with
// the framework's tracking ones cannot count this way.
#if !defined(QUORVALE_TRACKER_OPERATORS)
namespace {
// Switched on only around the code being measured. Both variables are atomic because the replaced
// operators serve each thread of the process.
std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};
void* CountedAllocate(size_t size)
{
    if (gCounting.load()) gAllocations.fetch_add(1);
    // malloc(0) may return null, which here would look like exhausted memory, so a request for 0
    // bytes asks for 1.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
} // namespace
void* operator new(size_t size)
{
    return CountedAllocate(size);
}
void* operator new[](size_t size)
{
    return CountedAllocate(size);
}
// The nothrow forms count for themselves instead of calling CountedAllocate: that one throws on
// failure, and an exception leaving a noexcept function ends the program.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    if (gCounting.load()) gAllocations.fetch_add(1);
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    if (gCounting.load()) gAllocations.fetch_add(1);
    return std::malloc(size ? size : 1);
}
// The delete operators are replaced together with the new ones, so that memory taken from malloc
// goes back through free. Releases are not counted.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
// Tells the allocation test further down that the counters are live. Without this macro that test
// still checks the file but leaves out the count.
#define QUORVALE_COUNTS_ALLOCATIONS 1
#endif

namespace {

namespace fs = std::filesystem;
using Kit::CrashCatcher;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh empty folder, removed with everything in it at the end.
struct TempFolder
{
    fs::path path;
    TempFolder()
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string of its
        // own and not a literal.
        std::string pattern = (fs::temp_directory_path() / "quorvale-crash-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        // The overload with an error code is used because an exception thrown from a destructor
        // would end the test program.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// The current folder for the test's life.
struct InFolder
{
    // Member initializers run before the constructor's body, so this holds the old folder before
    // the body changes it.
    fs::path previous = fs::current_path();
    explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(previous); }
};

// ---------------------------------------------------------------------------------------------
// The report of an injected fault

const plat::MappedRegion kRegions[] = {
    {0x555555554000, 0x555555555000, "/opt/quorvale/bin/quorvale"},
    {0x555555555000, 0x555555560000, "/opt/quorvale/bin/quorvale"},
};

// A fault at 0x5555555561A0, inside the second of the two regions. That region starts at
// 0x555555555000, so the offset is 0x11A0 and the logical address comes out as 0002:000011A0, with
// regions counted from 1. The regions are a constant at namespace scope, so the returned
// description can refer to them for as long as a test needs.
plat::FaultDescription InjectedFault(uint32_t code)
{
    plat::FaultDescription fault;
    fault.code = code;
    fault.signal = SIGSEGV;
    fault.address = 0x5555555561A0;
    fault.threadId = 0x1A2B;
    fault.regions = kRegions;
    fault.regionCount = 2;
    return fault;
}

struct CrashReportTest : ::testing::Test
{
    // Declared before the catcher, which is constructed with it: members are destroyed in reverse
    // order, so the transfer outlives the catcher.
    Kit::HTTPTransfer transfer;
    std::unique_ptr<CrashCatcher> catcher = std::make_unique<CrashCatcher>(transfer);
};

TEST_F(CrashReportTest, FirstLinesNameTheFaultAndItsLogicalAddress)
{
    const std::string report(catcher->BuildCrashReport(InjectedFault(0xC0000005)));
    const std::string start = "Exception: Access Violation (code 0xc0000005) at address 00005555555561A0 in "
                              "thread 1A2B\r\nModule: quorvale\r\nLogical Address: 0002:000011A0\r\n\r\n";
    // Only the beginning is compared, because later parts such as the system version differ
    // between machines.
    EXPECT_EQ(report.substr(0, start.size()), start);
    // The title is read after BuildCrashReport and carries the same logical address as the
    // report's third line.
    EXPECT_STREQ(catcher->GetErrorTitle(), "Exception at 0002:000011A0");
}

TEST_F(CrashReportTest, CodesOutsideTheNameTable)
{
    // Both wordings appear here: a code found in the table gives "Exception: " and its name,
    // another one gives "Unknown exception: ". Code 0 is a real entry, so a lookup that took 0 for
    // "nothing found" would fail. The code is printed without leading zeros, as "0x0" shows.
    const struct
    {
        uint32_t code;
        const char* start;
    } cases[] = {
        {0x12345678, "Unknown exception: (code 0x12345678) at address 00005555555561A0 in thread 1A2B\r\n"},
        // The table's end marker is no entry of it.
        {0xFFFFFFFF, "Unknown exception: (code 0xffffffff) at address "},
        {0, "Exception: Wait 0 (code 0x0) at address "},
        {0xC00000FD, "Exception: Stack Overflow (code 0xc00000fd) at address "},
    };
    for (const auto& c : cases) {
        const std::string report(catcher->BuildCrashReport(InjectedFault(c.code)));
        EXPECT_EQ(report.substr(0, std::strlen(c.start)), c.start) << std::hex << c.code;
    }
}

TEST_F(CrashReportTest, StackRegistersAndExceptionText)
{
    plat::FaultDescription fault = InjectedFault(0xC0000005);
    // One address for each kind of stack line: the first is in region 2 and has no symbol, the
    // second is 0x10 into region 1 and has one, and 0x1000 is in neither region, which gives
    // 0000:00000000 and an empty module name.
    const uintptr_t stack[] = {0x5555555561A0, 0x555555554010, 0x1000};
    fault.stack = stack;
    fault.stackDepth = 3;
    fault.hasRegisters = true;
    fault.registers.pc = 0x5555555561A0;
    fault.registers.fp = 0x10;
    fault.registers.cs = 0x33;
    fault.registers.flags = 0x10246;
    // Stands in for the symbol lookup and knows just the second frame. The reported start is
    // 0x555555554000, so 0x555555554010 is printed as the name and "+0x10". The name stays in its
    // mangled form at this stage.
    fault.lookupSymbol = [](uintptr_t address, const char** name, uintptr_t* start) {
        if (address != 0x555555554010) return false;
        *name = "_ZN3Kit3FooEv";
        *start = 0x555555554000;
        return true;
    };
    const std::string report(catcher->BuildCrashReport(fault));
    EXPECT_NE(report.find("\r\n\r\n00005555555561A0 0002:000011A0 quorvale\r\n"
                          "0000555555554010 0001:00000010 quorvale _ZN3Kit3FooEv+0x10\r\n"
                          "0000000000001000 0000:00000000 \r\n\r\n"),
              std::string::npos)
        << report;
#if defined(__x86_64__)
    // The register names depend on the processor, so these checks are built for x86-64 only. The
    // values set above come back as pc in RIP, fp in RBP, and cs 0x33 padded to four digits;
    // registers that were not set read as zero.
    EXPECT_NE(report.find("RIP:00005555555561A0 RSP:0000000000000000  RBP:0000000000000010\r\n"
                          "CS:0033 GS:0000 FS:0000\r\nFlags:00010246\r\n\r\nSystem Ver: "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\r\nRAX:0000000000000000 RBX:"), std::string::npos);
    EXPECT_NE(report.find("\r\nR8:0000000000000000 R9:"), std::string::npos);
#endif

    // An uncaught exception: its text is the second line and there are no registers.
    plat::FaultDescription thrown = InjectedFault(plat::kCodeCppException);
    thrown.what = "boom";
    const std::string text(catcher->BuildCrashReport(thrown));
    // Cutting at "Module:" leaves exactly the first two lines, so this also proves that nothing
    // stands between the "What:" line and the module line.
    EXPECT_EQ(
        text.substr(0, text.find("Module:")),
        "Unknown exception: (code 0xe06d7363) at address 00005555555561A0 in thread 1A2B\r\nWhat: boom\r\n");
    EXPECT_EQ(text.find("RIP:"), std::string::npos);
}

TEST_F(CrashReportTest, ApplicationLinesEqualTheApplicationsOwn)
{
    // The clock stands at 3660704 ms and the start tick is 4294967000, only 296 ms before a 32-bit
    // tick counter wraps at 4294967296. The time loaded is therefore 296 + 3660704 = 3661000 ms,
    // or 01:01:01; a subtraction that did not wrap in 32 bits would give something else.
    plat::ManualClock clock(uint64_t(3660704) * 1000);
    plat::SetClock(&clock);
    {
        Kit::AppBase app;
        app.mStartTick = 4294967000u;
        app.mWindowedRequested = true;
        app.mProductName = "Quorvale";
        app.mProductVersion = "1.0";
        app.mMainThreadSystemId = 0x1A2B;
        catcher->SetApplication(&app);
        const std::string lines = "Product: Quorvale\r\nVersion: 1.0\r\nTime Loaded: 01:01:01\r\n"
                                  "Fullscreen: No\r\nPrimary ThreadId: 1A2B\r\n";
        const std::string report(catcher->BuildCrashReport(InjectedFault(0xC0000005)));
        ASSERT_GE(report.size(), lines.size() + 2);
        // Two characters more than the lines themselves are taken, so the check covers the line
        // end before them as well as their being the very last text of the report.
        EXPECT_EQ(report.substr(report.size() - lines.size() - 2), "\r\n" + lines);
        EXPECT_EQ(app.GetCrashInfoText(), lines);
        EXPECT_NE(report.find("\r\nSDL Ver: "), std::string::npos);
        // The catcher has to let go of the application before the block ends and destroys it,
        // because the same catcher builds another report below.
        catcher->SetApplication(nullptr);
    }
    plat::SetClock(nullptr);

    // Without an application the product lines and the SDL version are left out, while the system
    // version still appears.
    const std::string alone(catcher->BuildCrashReport(InjectedFault(0xC0000005)));
    EXPECT_EQ(alone.find("Product:"), std::string::npos);
    EXPECT_EQ(alone.find("SDL Ver:"), std::string::npos);
    EXPECT_NE(alone.find("\r\nSystem Ver: "), std::string::npos);
}

TEST_F(CrashReportTest, CrashFileIsTheReportAndOneLineEndAndNothingIsAllocated)
{
    TempFolder folder;
    // Declared after the folder, so it is destroyed first: the process steps out of the folder
    // before the folder is deleted.
    InFolder inside(folder.path);
    plat::FaultDescription fault = InjectedFault(0xC0000005);
    const uintptr_t stack[] = {0x5555555561A0, 0x555555554010};
    fault.stack = stack;
    fault.stackDepth = 2;
    fault.hasRegisters = true;
#if defined(QUORVALE_COUNTS_ALLOCATIONS)
    // Counting covers just the two calls a crash makes. After a fault the heap may be damaged or
    // its lock held by the thread that failed, so an allocation there could hang or fail again.
    // The setup above and the checks below allocate freely and stay outside.
    gAllocations.store(0);
    gCounting.store(true);
#endif
    // The result is a view and not a copy. It is still read after WriteCrashFile, so writing the
    // file must leave the report's text untouched.
    const std::string_view report = catcher->BuildCrashReport(fault);
    const char* path = catcher->WriteCrashFile(report);
#if defined(QUORVALE_COUNTS_ALLOCATIONS)
    gCounting.store(false);
    EXPECT_EQ(gAllocations.load(), 0);
#endif
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, "crash.txt");
    const std::string file = ReadFile(folder.path / "crash.txt");
    // The file has one line end more than the report. It is read in binary mode, so the bytes are
    // compared as they are on disk.
    EXPECT_EQ(file, std::string(report) + "\r\n");
    // A file written with line end translation would turn CR LF into CR CR LF, which is what this
    // looks for.
    EXPECT_EQ(file.find("\r\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Map files

const std::string kMapFile =
    " 0001:00000010       _ZN3Kit3FooEv              00401010 f   a.obj\r\n"
    " 0001:00000100       _main                      00401100 f   a.obj\r\n"
    " 0002:00000000       ?Bar@@YAXXZ                00402000 f   a.obj\r\n"
    "\r\n"
    "Line numbers for .\\a.obj(C:\\src\\a.cpp) segment .text\r\n"
    "\r\n"
    "    12 0001:00000010    13 0001:00000018    14 0001:00000020    15 0001:00000030\r\n";

TEST(MapFile, AddressesBecomeSymbolsAndLines)
{
    const struct
    {
        const char* address;
        const char* resolved;
    } cases[] = {
        {"0001:00000010", "Kit::Foo()\r\n    C:\\src\\a.cpp line 12 +0x0"},
        {"0001:00000014", "Kit::Foo()+0x4\r\n    C:\\src\\a.cpp line 12 +0x4"},
        {"0001:00005000", "_main+0x4F00\r\n    C:\\src\\a.cpp line 15 +0x4FD0"},
        {"0002:00000004", "?Bar@@YAXXZ+0x4"},
        {"0001:00000008", "0001:00000008"},
        {"0003:00000010", "0003:00000010"},
    };
    for (const auto& c : cases) {
        // The words around the address show that only the address itself is replaced and that the
        // text after it survives a replacement of another length.
        std::string text = std::string("at ") + c.address + " quorvale\r\n";
        CrashCatcher::ResolveMapFileAddresses(text, kMapFile);
        EXPECT_EQ(text, std::string("at ") + c.resolved + " quorvale\r\n") << c.address;
    }
}

TEST(MapFile, LineEntriesOnlyFromEightyCharacterLinesInsideASection)
{
    const std::string symbol = " 0001:00000000       _first                     00401000 f   a.obj\n";
    // Four entries of 20 characters each, 80 in all. The cases below vary this length by one in
    // both directions, and the last one alone is read as line entries.
    const std::string eighty =
        "    12 0001:00000010    13 0001:00000018    14 0001:00000020    15 0001:00000030";
    const std::string header = "Line numbers for .\\a.obj(a.cpp) segment .text\n";
    const struct
    {
        const char* name;
        std::string map;
        bool lined;
    } cases[] = {
        {"before any section", symbol + eighty + "\n", false},
        {"79 characters", symbol + header + eighty.substr(0, 79) + "\n", false},
        {"81 characters", symbol + header + eighty + " \n", false},
        {"80 characters", symbol + header + eighty + "\n", true},
    };
    for (const auto& c : cases) {
        std::string text = "0001:00000012";
        CrashCatcher::ResolveMapFileAddresses(text, c.map);
        EXPECT_EQ(text, c.lined ? "_first+0x12\r\n    a.cpp line 12 +0x2" : "_first+0x12") << c.name;
    }
}

TEST(MapFile, LongLinesAndNamesThatLookLikeAddresses)
{
    // A map line far longer than any buffer still counts, and a name that is itself an address is
    // not resolved again.
    const std::string name = "ab0001:00000000";
    // The name holds "0001:00000000" inside it. If the resolver searched its own output again it
    // would find that address and replace it without end, so the search has to go on behind the
    // inserted text.
    std::string map = " 0001:00000000       " + name + " " + std::string(10000, 'x') + "\n";
    std::string text = "0001:00000000 and 0001:00000001";
    CrashCatcher::ResolveMapFileAddresses(text, map);
    EXPECT_EQ(text, name + " and " + name + "+0x1");
}

TEST(MapFile, FirstMapFileOfTheFolder)
{
    TempFolder folder;
    // The stream is a temporary that is destroyed at the end of the statement, so the file is
    // written and closed before the resolver looks. "b.map" is created first to show that the name
    // decides and not the age.
    std::ofstream(folder.path / "b.map")
        << " 0001:00000000       _second                    00401000 f   b.obj\n";
    std::ofstream(folder.path / "a.map")
        << " 0001:00000000       _first                     00401000 f   a.obj\n";
    std::string text = "0001:00000001";
    EXPECT_TRUE(CrashCatcher::ResolveMapFileAddressesInFolder(text, folder.path.string()));
    EXPECT_EQ(text, "_first+0x1");
    TempFolder empty;
    // A folder without a map file gives false, which a caller can tell apart from a resolved text.
    EXPECT_FALSE(CrashCatcher::ResolveMapFileAddressesInFolder(text, empty.path.string()));
}

TEST(MapFile, ParseHex)
{
    // Starts at a value that no case expects, so the check for 0 proves that the empty string is
    // accepted and really written as 0. Digits of either case are taken; a leading blank is
    // refused.
    uint32_t value = 99;
    EXPECT_TRUE(CrashCatcher::ParseHex("", value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(CrashCatcher::ParseHex("1a2B", value));
    EXPECT_EQ(value, 0x1A2Bu);
    EXPECT_FALSE(CrashCatcher::ParseHex("g", value));
    EXPECT_FALSE(CrashCatcher::ParseHex(" 1", value));
}

// ---------------------------------------------------------------------------------------------
// Crash windows and upload

// A report server answering each POST with the next status line of its script; with hold set it
// reads the request and answers only once hold is cleared.
struct ReportServer
{
    // Guards the two lists, which the handler uses while the test reads them through Count and
    // Request. It is declared before the server, as are the lists and the flag, so that they still
    // exist while the server is being destroyed.
    std::mutex lock;
    std::vector<std::string> requests;
    std::vector<std::string> statuses;
    std::atomic<bool> hold{false};
    // Runs for each connection. The request is recorded before the wait on hold, so a test can see
    // that it arrived although no answer has gone out.
    crashtest::TestServer server{[this](int fd) {
        const std::string request = crashtest::TestServer::ReadRequest(fd);
        std::string status;
        {
            std::lock_guard<std::mutex> guard(lock);
            // The number of requests so far picks the status, and the last one repeats. With {"500
            // Oops", "200 OK"} request 0 gets the 500, and request 1 and later ones get the 200.
            // The request must therefore be added to the list after this line.
            status = statuses.empty() ? "200 OK" : statuses[std::min(requests.size(), statuses.size() - 1)];
            requests.push_back(request);
        }
        while (hold.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        crashtest::TestServer::SendAll(fd, "HTTP/1.1 " + status + "\r\nContent-Length: 0\r\n\r\n");
    }};
    // A handler still waiting on hold would never return, so the flag is cleared before the
    // members, and with them the server, are destroyed.
    ~ReportServer() { hold.store(false); }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return requests.size();
    }
    std::string Request(size_t i)
    {
        std::lock_guard<std::mutex> guard(lock);
        // An index beyond the recorded requests gives an empty string, so a missing request shows
        // up as a failed comparison.
        return i < requests.size() ? requests[i] : std::string();
    }
};

// The crash windows of a catcher, stepped by the test: clicks and typing go into the headless
// window, the picture is read from the windows' screen image.
struct CrashWindowsTest : ::testing::Test
{
    Kit::HTTPTransfer transfer;
    std::unique_ptr<CrashCatcher> catcher = std::make_unique<CrashCatcher>(transfer);
    ReportServer server;
    std::unique_ptr<Kit::CrashWindows> windows;

    void SetUp() override
    {
        // These fields are filled in by hand, so the windows can be tested without a fault. The
        // texts are the ones FiveParts expects in the request, so the two places have to be
        // changed together.
        catcher->mUploadHost = server.server.Address();
        catcher->mHasApplication = true;
        catcher->mProductName = "Quorvale";
        catcher->mProductVersion = "1.0";
        catcher->mErrorTitle = "Exception at 0001:00000010";
        catcher->mErrorText = "abc";
    }
    void TearDown() override
    {
        // The order matters: the windows refer to the catcher and the transfer and go first, then
        // the server is allowed to answer, and only then is the transfer aborted and waited for.
        // Waiting while the server is still held could take needlessly long.
        windows.reset();
        server.hold.store(false);
        transfer.Abort();
        transfer.WaitFinish();
    }
    // Can be called again within one test, which several loops do. The new windows are built
    // before the assignment destroys the old ones, so for a moment both exist on the same catcher.
    // The closing Step lets a test count pixels straight away.
    void Show()
    {
        windows = std::make_unique<Kit::CrashWindows>(*catcher);
        windows->ShowErrorWindow();
        windows->Step();
    }
    // The cast to a reference throws if the window is not the headless one, so a wrong setup fails
    // at once instead of queueing input nowhere.
    plat::NullWindow& Window() { return dynamic_cast<plat::NullWindow&>(*windows->GetWindow()); }
    // A left click at the centre of the button with that label, then one pass.
    void Click(const std::string& label)
    {
        Kit::ButtonWidget* button = windows->FindButton(label);
        // An ASSERT in a helper leaves only the helper. The test itself goes on after a missing
        // button, so the checks that follow a click may fail as well.
        ASSERT_NE(button, nullptr) << label;
        const int x = button->mX + button->mWidth / 2, y = button->mY + button->mHeight / 2;
        // The move comes before the press so that the pointer is already over the button. The
        // three messages are handled together in the one Step below.
        Window().QueueMove(x, y);
        Window().QueueButton(plat::MouseButton::Left, true, 1, x, y);
        Window().QueueButton(plat::MouseButton::Left, false, 1, x, y);
        windows->Step();
    }
    // Sends real key messages, for keys such as Enter and Backspace that edit the text; Type below
    // queues plain text instead. The list is separated by commas, and one Step handles all of it.
    void Keys(const std::string& list)
    {
        std::vector<plat::KeyChord> chords;
        std::string error;
        ASSERT_TRUE(plat::ParseKeyChordList(list, chords, error)) << error;
        for (const plat::KeyChord& chord : chords)
            for (const plat::WindowMessage& m : plat::KeyChordMessages(chord, Window().GetHandle()))
                Window().QueueMessage(m.message, m.wParam, m.lParam);
        windows->Step();
    }
    void Type(const std::string& text)
    {
        Window().QueueText(text);
        windows->Step();
    }
    // Passes of 10 ms until the condition holds or the windows are done (at most 30 s).
    template <class Condition> bool StepUntil(Condition condition)
    {
        // The condition is checked before each pass, so one that already holds costs no step. It
        // is evaluated once more at the end, because the last pass, or the one in which the
        // windows finished, may have made it true.
        for (int i = 0; i < 3000 && !condition(); ++i) {
            if (!windows->Step()) break;
            plat::SleepMs(10);
        }
        return condition();
    }
    bool RunToEnd()
    {
        return StepUntil([&] { return windows->IsDone(); });
    }
    // Pixels of the window's picture inside the rectangle that pass the test.
    int CountPixels(int x, int y, int width, int height, bool (*test)(uint32_t))
    {
        // The pixels are stored row by row without a gap, so the pixel at (column, row) is at row
        // * width + column. The rectangle is not clipped, so it has to lie inside the picture.
        Kit::MemoryImage* screen = windows->GetScreenImage();
        const uint32_t* pixels = screen->GetPixels();
        int count = 0;
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column)
                count += test(pixels[row * screen->GetWidth() + column]) ? 1 : 0;
        return count;
    }
    // Label pixels of a button: its inside without the outline.
    int LabelPixels(const std::string& label, bool (*test)(uint32_t))
    {
        // The outline is cut off by 2 pixels on each side, as its dark pixels would otherwise
        // count as text. A button that does not exist counts 0 pixels.
        Kit::ButtonWidget* button = windows->FindButton(label);
        return button ? CountPixels(button->mX + 2, button->mY + 2, button->mWidth - 4, button->mHeight - 4, test)
                      : 0;
    }
};

std::string Part(const std::string& name, const std::string& value)
{
    // The delimiter line is the boundary from the request's header with two more dashes in front,
    // as multipart bodies require. Apart from the name and the value, a part takes 87 characters.
    return "-----------------------------7d3e1f30eec\r\nContent-Disposition: form-data; name=\"" + name +
           "\"\r\n\r\n" + value + "\r\n";
}

// The complete request as the server should receive it. Tests compare it byte for byte, so the
// order of the headers counts too, and Content-Length covers the body alone.
std::string Request(const std::string& host, const std::string& body)
{
    return "POST /deluxe_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; "
           "boundary=---------------------------7d3e1f30eec\r\nUser-Agent: Mozilla/4.0 (compatible; "
           "quorvale)\r\n"
           "Host: " +
           host + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// The parts in the order in which they are sent. All values but the description are those that
// SetUp puts into the catcher.
std::string FiveParts(const std::string& usertext)
{
    return Part("prod", "Quorvale") + Part("version", "1.0") + Part("usertext", usertext) +
           Part("errortitle", "Exception at 0001:00000010") + Part("errortext", "abc");
}
// Ends the body: the delimiter line with two dashes after it. It follows the last part exactly
// once.
const std::string kClosing = "-----------------------------7d3e1f30eec--\r\n";
// Black text leaves dark pixels; grey text (128, 128, 128) on the face leaves none, but grey ones.
bool Dark(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) < 64 && ((pixel >> 8) & 0xFF) < 64 && (pixel & 0xFF) < 64;
}
bool Grey(uint32_t pixel)
{
    // The mask drops the top byte, so only the three colour channels are compared.
    return (pixel & 0xFFFFFF) == 0x808080;
}

TEST_F(CrashWindowsTest, SendReportFollowsTheServerAndTheApplication)
{
    const struct
    {
        const char* what;
        bool host;
        bool application;
        bool allowSubmit;
        bool shown;
        bool enabled;
    } cases[] = {
        {"no report server", false, true, true, false, false},
        {"no application", true, false, true, true, false},
        {"server and application", true, true, true, true, true},
        {"submitting not allowed", true, true, false, false, false},
    };
    // The same catcher serves each case, so all three conditions are set anew every time. An empty
    // host stands for "no report server".
    for (const auto& c : cases) {
        catcher->mUploadHost = c.host ? server.server.Address() : "";
        catcher->mHasApplication = c.application;
        catcher->mAllowSubmit = c.allowSubmit;
        Show();
        EXPECT_EQ(windows->GetTitle(), "Fatal Error!") << c.what;
        Kit::ButtonWidget* send = windows->FindButton("Send Report");
        Kit::ButtonWidget* close = windows->FindButton("Close Now");
        ASSERT_NE(close, nullptr) << c.what;
        ASSERT_EQ(send != nullptr, c.shown) << c.what;
        // One button fills the row; two share it with 8 pixels between them.
        EXPECT_EQ(close->mWidth, c.shown ? 188 : 384) << c.what;
        // The picture is 400 pixels wide with margins of 8, which leaves 384 for the row. Two
        // buttons get (384 - 8) / 2 = 188 each, and the second starts at 8 + 188 + 8 = 204.
        EXPECT_EQ(close->mX, c.shown ? 204 : 8) << c.what;
        EXPECT_GT(LabelPixels("Close Now", Dark), 0) << c.what;
        if (send) {
            EXPECT_EQ(send->mX, 8);
            // A disabled button's label is grey.
            EXPECT_EQ(LabelPixels("Send Report", Dark) > 0, c.enabled) << c.what;
            if (!c.enabled) {
                EXPECT_GT(LabelPixels("Send Report", Grey), 0) << c.what;
            }
            // The click is made on the disabled button too: the title must then stay as it is,
            // which shows that grey means inactive and is not merely a colour.
            Click("Send Report");
            EXPECT_EQ(windows->GetTitle(), c.enabled ? "Error Details" : "Fatal Error!") << c.what;
        }
        EXPECT_FALSE(windows->IsDone());
    }
    // Opening the details window alone must not contact the server.
    EXPECT_EQ(server.Count(), 0u);
}

TEST_F(CrashWindowsTest, CloseNowAndTheCloseBoxEndWithoutSending)
{
    // Variant 0 uses the button and variant 1 the window's own close message. Both have to end the
    // windows in the same way.
    for (int variant = 0; variant < 2; ++variant) {
        Show();
        if (variant == 0) {
            Click("Close Now");
        } else {
            Window().QueueMessage(plat::WM_CLOSE);
            windows->Step();
        }
        EXPECT_TRUE(windows->IsDone()) << variant;
    }
    EXPECT_EQ(server.Count(), 0u);
}

TEST_F(CrashWindowsTest, TheTypedDescriptionIsTheReportsUsertext)
{
    Show();
    Click("Send Report");
    ASSERT_EQ(windows->GetTitle(), "Error Details");
    // The field has the keyboard focus: typing needs no click into it, and shows in it.
    const int empty = CountPixels(12, 94, 376, 20, Dark);
    Type("It crashed when I saved the map");
    // Compared with the count for the empty field and not with zero, since the field may already
    // show dark pixels such as a caret.
    EXPECT_GT(CountPixels(12, 94, 376, 20, Dark), empty);
    // Two Backspaces turn "map" into "m", and "ove" then makes it "move". The request below thus
    // proves that editing reaches the sent text and not only the picture.
    Keys("Backspace,Backspace");
    Type("ove");
    EXPECT_EQ(windows->GetTitle(), "Error Details");
    Click("Continue");
    EXPECT_EQ(windows->GetTitle(), "Submitting Report");
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(server.Count(), 1u);
    const std::string body = FiveParts("It crashed when I saved the move") + kClosing;
    EXPECT_EQ(server.Request(0), Request(server.server.Address(), body));
    EXPECT_EQ(catcher->mUserText, "It crashed when I saved the move");
}

TEST_F(CrashWindowsTest, TheDescriptionBoxTakesLinesAndSendsThemAll)
{
    Show();
    Click("Send Report");
    ASSERT_EQ(windows->GetTitle(), "Error Details");
    Kit::MultiLineEditWidget* box = windows->GetDetailsField();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Kit::Rect(box->mX, box->mY, box->mWidth, box->mHeight), Kit::Rect(8, 92, 384, 168));
    // The box's scroll bar is drawn at its right edge, inside the frame.
    const Kit::Rect thumb = box->GetThumbRect();
    // The thumb's rectangle is relative to the box, so the box's corner (8, 92) is added. Each
    // pixel in it must have the thumb's colour, which also shows that nothing is drawn over it.
    EXPECT_EQ(CountPixels(8 + thumb.mX, 92 + thumb.mY, thumb.mWidth, thumb.mHeight,
                          [](uint32_t p) { return (p & 0xFFFFFF) == 0xA6A6A6; }),
              thumb.mWidth * thumb.mHeight);
    // Two lines typed with Enter between them: both are shown, one below the other...
    Type("First line");
    Keys("Enter");
    Type("Second line");
    // Looks for dark pixels one line spacing below the first line of text, which begins about 3
    // pixels inside the box. If Enter did not start a new line, these rows would be empty.
    const int lineTwo = CountPixels(12, 92 + 3 + box->mFont->GetLineSpacing(), 300, 10, Dark);
    EXPECT_GT(lineTwo, 0);
    Click("Continue");
    ASSERT_TRUE(RunToEnd());
    // ...and both are in the report, their line end CR LF.
    ASSERT_EQ(server.Count(), 1u);
    EXPECT_NE(server.Request(0).find(Part("usertext", "First line\r\nSecond line")), std::string::npos)
        << server.Request(0);
}

TEST_F(CrashWindowsTest, NothingTypedSendsAnEmptyUsertext)
{
    Show();
    Click("Send Report");
    Click("Continue");
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(server.Count(), 1u);
    const std::string body = FiveParts("") + kClosing;
    // Pins the length as well as the text: five parts of 87 characters make 435, their names add
    // 38 and their values 40, and the closing line has 44, together 557. The same helpers build
    // the expected request, so a slip in them would show here.
    ASSERT_EQ(body.size(), 557u);
    EXPECT_EQ(server.Request(0), Request(server.server.Address(), body));
}

TEST_F(CrashWindowsTest, ExtraFieldsComeFirstInNameOrder)
{
    // Given in the wrong order on purpose: "alpha" has to come out before "zeta". The two parts
    // add 93 and 92 characters to the 557 of an empty report, which gives 742.
    catcher->mReportParams = {{"zeta", "2"}, {"alpha", "1"}};
    Show();
    Click("Send Report");
    Click("Continue");
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(server.Count(), 1u);
    const std::string body = Part("alpha", "1") + Part("zeta", "2") + FiveParts("") + kClosing;
    ASSERT_EQ(body.size(), 742u);
    EXPECT_EQ(server.Request(0), Request(server.server.Address(), body));
}

TEST_F(CrashWindowsTest, ContinueSendsAtMost8191CharactersOfTheDescription)
{
    Show();
    Click("Send Report");
    // As pasted: the field itself holds more than is sent.
    windows->GetDetailsField()->SetText(std::wstring(8200, L'x'));
    Click("Continue");
    ASSERT_TRUE(RunToEnd());
    // Of the 8200 characters the first 8191 remain, and the catcher keeps the shortened text, not
    // the one in the field.
    EXPECT_EQ(catcher->mUserText, std::string(8191, 'x'));
}

// The box counts a line end as the two characters (CR LF) it is sent as: what it holds is what
// reaches the server, and a text set in it beyond the maximum is cut, but never between CR and LF.
TEST_F(CrashWindowsTest, TheDescriptionSentIsWhatTheBoxHoldsAndKeepsItsLineEndsWhole)
{
    const std::string x8180(8180, 'x'), x8190(8190, 'x');
    // The limit is 8191 and each line end counts as 2. Case one: 8180 + 3 * 2 = 8186, so five of
    // the eight letters fit. Case two: 8190 + 2 would be 8192, so Enter is refused, but a single
    // "y" still fits. Case three: the cut at 8191 would leave a lone CR, so the whole line end
    // goes and 8190 characters remain.
    const struct
    {
        const char* what;
        std::wstring set;  // the box's text before typing (the caret at its start)
        const char* keys;  // then these keys (may be empty)
        const char* typed; // then this text
        std::string sent;
    } cases[] = {
        {"three line ends typed near the maximum", std::wstring(8180, L'x'), "Enter,Enter,Enter", "abcdefgh",
         "\r\n\r\n\r\nabcde" + x8180},
        {"a line end with room for one character", std::wstring(8190, L'x'), "Enter", "yz", "y" + x8190},
        {"a text set beyond the maximum whose cut falls between CR and LF", std::wstring(8190, L'x') + L"\nyz",
         "", "", x8190},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The server keeps its requests from one case to the next, so this number is also the
        // index of the request the current case will make.
        const size_t before = server.Count();
        Show();
        Click("Send Report");
        Kit::MultiLineEditWidget* box = windows->GetDetailsField();
        ASSERT_NE(box, nullptr);
        box->SetText(c.set);
        if (*c.keys)
            Keys(c.keys);
        if (*c.typed)
            Type(c.typed);
        // Read before Continue, while the details window and its box are still there.
        const std::string held = ToNarrow(box->GetText(L"\r\n"));
        Click("Continue");
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(catcher->mUserText, c.sent);
        // Applies to the two typed cases, whose starting texts have 8180 and 8190 characters. The
        // third starts with 8193 and is checked against the expected text alone.
        if (c.set.size() <= 8191) {
            EXPECT_EQ(catcher->mUserText, held);
        }
        ASSERT_EQ(server.Count(), before + 1);
        EXPECT_NE(server.Request(before).find(Part("usertext", c.sent)), std::string::npos);
    }
}

TEST_F(CrashWindowsTest, ContinueIsDisabledWithoutTheApplication)
{
    // The details window opened by hand: without an application "Send Report" cannot reach it.
    catcher->mHasApplication = false;
    windows = std::make_unique<Kit::CrashWindows>(*catcher);
    windows->ShowSubmitInfoWindow();
    windows->Step();
    EXPECT_GT(LabelPixels("Continue", Grey), 0);
    EXPECT_EQ(LabelPixels("Continue", Dark), 0);
    EXPECT_GT(LabelPixels("Abort", Dark), 0);
    // A click on the disabled button must leave the details window open, while Abort still works
    // without an application.
    Click("Continue");
    EXPECT_EQ(windows->GetTitle(), "Error Details");
    Click("Abort");
    EXPECT_TRUE(windows->IsDone());
    EXPECT_EQ(server.Count(), 0u);
}

TEST_F(CrashWindowsTest, AbortInTheDetailsSendsNothing)
{
    Show();
    Click("Send Report");
    Type("abc");
    // Text that was already typed does not change what Abort does: the windows end and nothing is
    // sent.
    Click("Abort");
    EXPECT_TRUE(windows->IsDone());
    EXPECT_EQ(server.Count(), 0u);
}

TEST_F(CrashWindowsTest, FailureAsksThenRetrySendsAgain)
{
    // The first request gets the 500 and the second the 200, so only the retry can succeed.
    server.statuses = {"500 Oops", "200 OK"};
    Show();
    Click("Send Report");
    Click("Continue");
    ASSERT_TRUE(StepUntil([&] { return windows->GetTitle() == "Connection Failed"; }));
    // The transfer was reset while the question is open.
    EXPECT_EQ(transfer.GetResultCode(), Kit::TRANSFER_IDLE);
    EXPECT_NE(windows->FindButton("Cancel"), nullptr);
    Click("Retry");
    EXPECT_EQ(windows->GetTitle(), "Submitting Report");
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(server.Count(), 2u);
    // The description window is not shown again, so the retry has to send the same bytes,
    // including the description entered before.
    EXPECT_EQ(server.Request(1), server.Request(0));
}

TEST_F(CrashWindowsTest, AFailedUploadSaysWhatFailed)
{
    // Servers on 127.0.0.1 that refuse, stay silent, never take the connection or never end their
    // answer; with a short idle time each comes to the Retry/Cancel question with its own text.
    crashtest::TestServer silent([](int fd) {
        char buffer[4096];
        // Reads until the client closes its side and never sends, so the client's wait for an
        // answer has to end by its own timeout.
        while (::recv(fd, buffer, sizeof(buffer), 0) > 0) {
        }
    });
    crashtest::TestServer endless([](int fd) {
        crashtest::TestServer::ReadRequest(fd);
        const std::string block(65536, 'x');
        // MSG_NOSIGNAL keeps a client that hangs up from raising SIGPIPE, which would end the
        // whole test program. send then fails and the loop stops.
        while (::send(fd, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
        }
    });
    crashtest::FullListener full;
    const struct
    {
        std::string address;
        const char* status;
        const wchar_t* text;
    } cases[] = {
        {server.server.Address(), "500 Internal Server Error", L"The server refused the report."},
        {server.server.Address(), "404 Not Found", L"The server refused the report."},
        {silent.Address(), "", L"The server did not answer."},
        {full.Address(), "", L"Failed to connect to server."},
        {endless.Address(), "", L"The server's answer was too long to read."},
    };
    transfer.SetIdleTimeout(300);
    for (const auto& c : cases) {
        catcher->mUploadHost = c.address;
        // Matters for the two cases that use the fixture's own server. The other addresses never
        // ask it, so their empty status is not used.
        server.statuses = {c.status};
        Show();
        Click("Send Report");
        Click("Continue");
        ASSERT_TRUE(StepUntil([&] { return windows->GetTitle() == "Connection Failed"; })) << c.address;
        // The title is the same for each failure, so this text is what tells the causes apart.
        EXPECT_EQ(windows->GetFailureText(), c.text) << c.address << " " << c.status;
        Click("Cancel");
        EXPECT_TRUE(windows->IsDone());
    }
}

// A server that takes the report, answers 200 and then sends a byte now and then never lets the
// idle time pass: the upload's time limit (short here) ends it as a failure that is told, and the
// report written at the crash stays where it is. (The server gives up after 200 bytes, 4 s, so that
// an upload without the limit ends as sent instead of hanging the test.)
TEST_F(CrashWindowsTest, AnUploadThatNeverEndsFailsAtItsTimeLimitAndTheReportStays)
{
    TempFolder folder;
    const fs::path reportFile = folder.path / "crash.txt";
    const std::string report = "Exception: Access Violation (code 0xc0000005)\r\n\r\n";
    std::ofstream(reportFile, std::ios::binary) << report;
    catcher->mReportPath = reportFile.string();
    // The lock and the string are declared before the server whose handler refers to them, so they
    // are destroyed after it.
    std::mutex lock;
    std::string received;
    crashtest::TestServer trickle([&](int fd) {
        const std::string request = crashtest::TestServer::ReadRequest(fd);
        {
            std::lock_guard<std::mutex> guard(lock);
            received = request;
        }
        crashtest::TestServer::Trickle(fd, "HTTP/1.1 200 OK\r\n", 200, 20);
    });
    catcher->mUploadHost = trickle.Address();
    // Far shorter than the 4 seconds the server keeps sending, so the limit is reached while bytes
    // are still arriving and the idle timeout has no reason to act.
    transfer.SetTimeLimit(300);
    Show();
    Click("Send Report");
    Click("Continue");
    ASSERT_TRUE(StepUntil([&] { return windows->GetTitle() == "Connection Failed"; }))
        << "the upload ended as sent, or the windows are still waiting";
    EXPECT_EQ(windows->GetFailureText(), L"The upload took too long.");
    {
        std::lock_guard<std::mutex> guard(lock);
        // The server did receive the report, yet the upload counts as failed, because its answer
        // was never complete.
        EXPECT_NE(received.find(Part("errortext", "abc")), std::string::npos) << received;
    }
    Click("Cancel");
    EXPECT_TRUE(windows->IsDone());
    // Neither the failed upload nor Cancel may delete or change the file, since it is then the
    // user's only copy of the report.
    EXPECT_EQ(ReadFile(reportFile), report);
}

TEST_F(CrashWindowsTest, NotFoundThenCancelEnds)
{
    server.statuses = {"404 Not Found"};
    Show();
    Click("Send Report");
    Click("Continue");
    ASSERT_TRUE(StepUntil([&] { return windows->GetTitle() == "Connection Failed"; }));
    Click("Cancel");
    EXPECT_TRUE(windows->IsDone());
    // Cancel must not try again: the refused request stays the only one.
    EXPECT_EQ(server.Count(), 1u);
}

TEST_F(CrashWindowsTest, ProgressCountsSecondsUntilAborted)
{
    // Keeps the upload unfinished, so that the progress window stays open for as long as the test
    // moves the clock.
    server.hold.store(true);
    plat::ManualClock clock(uint64_t(5000) * 1000);
    clock.KeepToThisThread();
    // Puts the clock back on every way out, including a failed ASSERT. It is declared after the
    // manual clock and so is destroyed before it, which means the global clock never refers to a
    // dead object.
    struct ClockGuard
    {
        explicit ClockGuard(plat::Clock* clock) { plat::SetClock(clock); }
        ~ClockGuard() { plat::SetClock(nullptr); }
    } guard(&clock);
    Show();
    Click("Send Report");
    Click("Continue");
    ASSERT_EQ(windows->GetTitle(), "Submitting Report");
    std::vector<std::string> texts;
    for (int second = 0; second < 11; ++second) {
        // The text is read before the clock moves, so the eleven entries belong to seconds 0 to
        // 10. The last one shows the dots starting over.
        texts.push_back(windows->GetProgressText());
        clock.AdvanceMs(1000);
        windows->Step();
    }
    // The upload is still running; the progress window's Abort ends it.
    EXPECT_FALSE(windows->IsDone());
    Click("Abort");
    // StepUntil would not do here, because the manual clock stands still unless it is advanced.
    // The real sleep gives the aborted transfer time to come to its end.
    for (int i = 0; i < 3000 && !windows->IsDone(); ++i) {
        clock.AdvanceMs(20);
        windows->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(windows->IsDone());
    // An abort by the user keeps its result, unlike a failure, where the transfer is back to idle
    // while the question is open.
    EXPECT_EQ(transfer.GetResultCode(), Kit::TRANSFER_ABORTED);
    const std::vector<std::string> expected = {"Please Wait",
                                               "Please Wait .",
                                               "Please Wait . .",
                                               "Please Wait . . .",
                                               "Please Wait . . . .",
                                               "Please Wait . . . . .",
                                               "Please Wait . . . . . .",
                                               "Please Wait . . . . . . .",
                                               "Please Wait . . . . . . . .",
                                               "Please Wait . . . . . . . . .",
                                               "Please Wait"};
    EXPECT_EQ(texts, expected);
}

TEST_F(CrashWindowsTest, TheReportScrollsWithTheWheel)
{
    std::string text;
    // Sixty lines are more than the box can show at once, so there is something to scroll.
    for (int i = 1; i <= 60; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    catcher->mErrorText = text;
    Show();
    // The report's box: dark text pixels in its top rows, which change when the wheel scrolls it.
    auto topRows = [&] {
        // The pixels are copied, because the screen image is drawn again with each step and a
        // pointer to it would not preserve the earlier picture.
        std::vector<uint32_t> rows;
        const uint32_t* pixels = windows->GetScreenImage()->GetPixels();
        for (int y = 95; y < 110; ++y)
            for (int x = 12; x < 60; ++x)
                rows.push_back(pixels[y * 400 + x]);
        return rows;
    };
    const std::vector<uint32_t> before = topRows();
    // The pointer is moved over the box first, so that the wheel has a target. One notch of -120
    // scrolls down, and +120 must bring back the same picture exactly.
    Window().QueueMove(100, 150);
    windows->Step();
    Window().QueueWheel(-120);
    windows->Step();
    EXPECT_NE(topRows(), before);
    Window().QueueWheel(120);
    windows->Step();
    EXPECT_EQ(topRows(), before);
}

TEST_F(CrashWindowsTest, TheReportScrollBarDrags)
{
    std::string text;
    for (int i = 1; i <= 60; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    catcher->mErrorText = text;
    Show();
    Kit::MultiLineEditWidget* report = windows->GetReportBox();
    ASSERT_NE(report, nullptr);
    auto topRows = [&] { return CountPixels(12, 95, 300, 30, Dark); };
    auto rowsPicture = [&] {
        std::vector<uint32_t> rows;
        const uint32_t* pixels = windows->GetScreenImage()->GetPixels();
        for (int y = 95; y < 125; ++y)
            for (int x = 12; x < 100; ++x)
                rows.push_back(pixels[y * 400 + x]);
        return rows;
    };
    const std::vector<uint32_t> before = rowsPicture();
    EXPECT_GT(topRows(), 0);
    // The thumb, grabbed with the left button and dragged to the bottom of the box.
    const Kit::Rect thumb = report->GetThumbRect();
    // The thumb's rectangle is relative to the box, so the box's corner (8, 92) is added to get
    // window coordinates.
    const int x = 8 + thumb.mX + thumb.mWidth / 2, y = 92 + thumb.mY + thumb.mHeight / 2;
    Window().QueueMove(x, y);
    Window().QueueButton(plat::MouseButton::Left, true, 1, x, y);
    Window().QueueMove(x, y + 40);
    // This is y = 290, 30 pixels below the box, which ends at 92 + 168 = 260. The drag must go on
    // outside the box and stop at the last position.
    Window().QueueMove(x, 92 + 168 + 30);
    windows->Step();
    const int last = report->GetLineCount() - report->GetVisibleLines();
    EXPECT_GT(last, 0);
    // The highest possible top line is the one that puts the last line at the bottom of the box,
    // so the drag may not scroll past the end of the text.
    EXPECT_EQ(report->GetTopLine(), last);
    EXPECT_NE(rowsPicture(), before);
    // The thumb is drawn where it was dragged to, at the bottom of the track.
    const Kit::Rect moved = report->GetThumbRect();
    // The track lies inside a frame of 1 pixel: it starts at 1 and is 166 high, so in a box of 168
    // it ends at 167.
    EXPECT_EQ(moved.mY + moved.mHeight, 1 + 166);
    EXPECT_EQ(CountPixels(8 + moved.mX, 92 + moved.mY, moved.mWidth, moved.mHeight,
                          [](uint32_t p) { return (p & 0xFFFFFF) == 0xA6A6A6; }),
              moved.mWidth * moved.mHeight);
    // Back to the top, and let go.
    Window().QueueMove(x, 40);
    Window().QueueButton(plat::MouseButton::Left, false, 1, x, 40);
    windows->Step();
    EXPECT_EQ(report->GetTopLine(), 0);
    EXPECT_EQ(rowsPicture(), before);
    EXPECT_FALSE(windows->IsDone());
}

TEST(CrashUpload, ProgressTextGrowsEachSecondAndStartsAgain)
{
    EXPECT_EQ(CrashCatcher::ProgressText(0), "Please Wait");
    EXPECT_EQ(CrashCatcher::ProgressText(1), "Please Wait .");
    EXPECT_EQ(CrashCatcher::ProgressText(9), "Please Wait . . . . . . . . .");
    // The number of dots is the seconds modulo 10: 9 gives nine dots, 10 gives none and 11 gives
    // one.
    EXPECT_EQ(CrashCatcher::ProgressText(10), "Please Wait");
    EXPECT_EQ(CrashCatcher::ProgressText(11), "Please Wait .");
}

// ---------------------------------------------------------------------------------------------
// Real faults in separate programs

struct RunResult
{
    // The raw status from waitpid, not an exit code. It has to go through ExitCode or the W
    // macros.
    int status = 0;
    std::string errors;
};

// Runs a program headless in a folder with its own per-user data folder and reads its stderr to
// the end (which comes only once the report process it may start has ended too).
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& folder,
                     const fs::path& dataHome, const std::vector<std::string>& extraEnvironment = {})
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // rfind with position 0 succeeds only for a prefix. These variables are dropped so that
        // settings in the environment of whoever runs the tests cannot change a probe's behaviour,
        // and so that the values added below do not appear twice.
        if (text.rfind("QUORVALE_", 0) == 0 || text.rfind("XDG_DATA_HOME=", 0) == 0 ||
            text.rfind("ASAN_OPTIONS=", 0) == 0)
            continue;
        environment.push_back(text);
    }
    environment.push_back("QUORVALE_HEADLESS=1");
    environment.push_back("XDG_DATA_HOME=" + dataHome.string());
    // In a build with the address sanitizer its own handlers would otherwise take these signals,
    // and the crash catcher would not see the fault.
    environment.push_back("ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0");
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    // Holds pointers into the strings above, so the environment may not grow from here on: a
    // reallocation would leave them dangling. The same goes for the arguments below, and both
    // lists must end with a null pointer.
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : argStrings)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    // With O_CLOEXEC the started program inherits neither end of the pipe by itself. The copy made
    // on descriptor 2 does not carry the flag, so stderr stays open in the program.
    EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its own writing end, because the read loop sees the end of the pipe
    // only when no writer is left.
    close(pipeEnds[1]);
    RunResult result;
    EXPECT_EQ(spawned, 0) << program;
    char buffer[4096];
    ssize_t n;
    // Goes on after data and after a read interrupted by a signal, and stops at the end of the
    // pipe or at another error. Emptying the pipe before waitpid also prevents a deadlock with a
    // program that blocks on a full pipe.
    while ((n = read(pipeEnds[0], buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) result.errors.append(buffer, size_t(n));
    close(pipeEnds[0]);
    if (spawned == 0) waitpid(pid, &result.status, 0);
    return result;
}

const std::string kProbe = std::string(QUORVALE_BINARY_DIR) + "/tests/probes/crash_probe";
const std::string kKitDemo = std::string(QUORVALE_BINARY_DIR) + "/tools/kitdemo";

// Gives -1 for a program killed by a signal. An expected 139 therefore means that the program
// itself exited with 128 + 11 (SIGSEGV), which a death by that signal would not satisfy.
int ExitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Headless windows are written to stderr as text, so these words prove that the report process ran
// and showed its first window.
void ExpectReportProcess(const RunResult& run)
{
    EXPECT_NE(run.errors.find("[Fatal Error!] An unexpected error has occured!"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("Close Now"), std::string::npos) << run.errors;
}

TEST(CrashCatcher, KitDemoCrashOption)
{
    TempFolder folder, data;
    const RunResult run = RunProgram(kKitDemo, {"-crash"}, folder.path, data.path);
    EXPECT_EQ(ExitCode(run.status), 139) << run.errors;
    const std::string report = ReadFile(folder.path / "crash.txt");
    const std::string start = "Exception: Access Violation (code 0xc0000005) at address ";
    EXPECT_EQ(report.substr(0, start.size()), start) << report;
    // The report process gives the stack's names their readable form, in the file too.
    EXPECT_NE(report.find("Kit::AppBase::HandleCommandLineOption("), std::string::npos) << report;
    EXPECT_EQ(report.find("_ZN3Kit7AppBase23HandleCommandLineOption"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nRIP:"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nProduct: KitDemo\r\n"), std::string::npos) << report;
    ExpectReportProcess(run);
}

// The report process started as a crashed program starts it, with the steps of a user.
TEST(CrashCatcher, ReportProcessWindowsTakeClicksAndTyping)
{
    const struct
    {
        const char* what;
        bool host;
        const char* buttons;
        size_t posts;
    } cases[] = {
        {"with a report server", true, "[Send Report] [Close Now] \n", 1},
        {"without one", false, "\n[Close Now] \n", 0},
    };
    for (const auto& c : cases) {
        TempFolder folder, data;
        ReportServer server;
        // The variable QUORVALE_CRASH_REPORT below makes the program act as the report process for
        // this prepared file, so no fault is needed.
        std::ofstream(folder.path / "crash.txt", std::ios::binary)
            << "Exception: Access Violation (code 0xc0000005) at address 0000000000001000 in thread 1\r\n"
               "Module: quorvale\r\nLogical Address: 0001:00000010\r\n\r\n";
        std::ofstream(folder.path / "user.steps") << "screenshot error.png\n"
                                                     "click Send Report\n"
                                                     "wait 2\n"
                                                     "type Lost my castle\n"
                                                     "keys Enter\n"
                                                     "type and my horse\n"
                                                     "click Continue\n";
        // The first step takes a picture of the error window, so "error.png" is expected in both
        // cases. Without a host there is no button for the steps to reach the details with, and
        // the process still has to end with code 0.
        const RunResult run = RunProgram(kKitDemo, {}, folder.path, data.path,
                                         {"QUORVALE_CRASH_REPORT=crash.txt",
                                          "QUORVALE_CRASH_HOST=" + (c.host ? server.server.Address() : std::string()),
                                          "QUORVALE_CRASH_APP=1", "QUORVALE_CRASH_PRODUCT=KitDemo",
                                          "QUORVALE_CRASH_VERSION=1.0", "QUORVALE_REPORT_STEPS=user.steps"});
        EXPECT_EQ(ExitCode(run.status), 0) << c.what << "\n" << run.errors;
        EXPECT_NE(run.errors.find("[Fatal Error!] An unexpected error has occured!"), std::string::npos) << run.errors;
        // The line break before "[Close Now]" in the second case shows that no other button stands
        // in front of it in the row.
        EXPECT_NE(run.errors.find(c.buttons), std::string::npos) << c.what << "\n" << run.errors;
        EXPECT_EQ(run.errors.find("[Error Details]") != std::string::npos, c.host) << c.what << "\n" << run.errors;
        EXPECT_TRUE(fs::exists(folder.path / "error.png")) << c.what;
        ASSERT_EQ(server.Count(), c.posts) << c.what;
        if (c.posts == 0) continue;
        const std::string request = server.Request(0);
        EXPECT_NE(request.find(Part("usertext", "Lost my castle\r\nand my horse")), std::string::npos) << request;
        // No variable passes the title. It has to come from the "Logical Address" line of the
        // prepared file.
        EXPECT_NE(request.find(Part("errortitle", "Exception at 0001:00000010")), std::string::npos) << request;
        EXPECT_NE(request.find(Part("prod", "KitDemo") + Part("version", "1.0")), std::string::npos) << request;
    }
}

// A crash after the settings were read: "config.ini"'s report server (and only it) is where the
// report and the typed description go.
TEST(CrashCatcher, TheConfiguredReportServerGetsTheReport)
{
    // The server runs in both rounds. Without the setting it must not be asked, which shows that
    // the address comes from the settings file alone.
    for (const bool configured : {true, false}) {
        TempFolder folder, data;
        ReportServer server;
        fs::create_directories(data.path / "Probe");
        if (configured)
            std::ofstream(data.path / "Probe" / "config.ini", std::ios::binary)
                << "CrashReportHost=" << server.server.Address() << "\r\n";
        std::ofstream(folder.path / "user.steps") << "click Send Report\nwait 2\ntype Clicked a road\nclick Continue\n";
        const RunResult run =
            RunProgram(kProbe, {"app-settings"}, folder.path, data.path, {"QUORVALE_REPORT_STEPS=user.steps"});
        // The status is that of the crashed program. The report process is a separate one, and its
        // clicks do not change this code.
        EXPECT_EQ(ExitCode(run.status), 139) << run.errors;
        EXPECT_NE(run.errors.find(configured ? "[Send Report] [Close Now] \n" : "\n[Close Now] \n"),
                  std::string::npos)
            << run.errors;
        ASSERT_EQ(server.Count(), configured ? 1u : 0u) << run.errors;
        if (!configured) continue;
        const std::string request = server.Request(0);
        EXPECT_NE(request.find(Part("usertext", "Clicked a road")), std::string::npos) << request;
        EXPECT_NE(request.find("Exception: Access Violation (code 0xc0000005)"), std::string::npos) << request;
    }
}

TEST(CrashCatcher, TheApplicationsCrashWorkRunsAfterTheReport)
{
    TempFolder folder, data;
    const RunResult run = RunProgram(kProbe, {"app-null"}, folder.path, data.path);
    EXPECT_EQ(ExitCode(run.status), 139) << run.errors;
    // Both marks are expected directly one after the other, which fixes their order as well as
    // their presence.
    EXPECT_NE(run.errors.find("<OnCrash><crashed>"), std::string::npos) << run.errors;
    const std::string report = ReadFile(folder.path / "crash.txt");
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u) << report;
    ExpectReportProcess(run);
    // Without an application there is no crash work.
    const RunResult plain = RunProgram(kProbe, {"null"}, folder.path, data.path);
    EXPECT_EQ(plain.errors.find("<OnCrash>"), std::string::npos) << plain.errors;
}

TEST(CrashCatcher, DemangledStackNames)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // A name is converted only if it starts with _Z after a blank and is followed by "+0x" and an
    // offset. Two names in one text check that the search continues correctly after the first has
    // changed length. "_Zqqq" has the right form but cannot be demangled, so it stays.
    const Case cases[] = {
        {"0000 ab.so _ZN3Kit7AppBase23HandleCommandLineOptionERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_+0x1f\r\n",
         "0000 ab.so Kit::AppBase::HandleCommandLineOption(std::__cxx11::basic_string<char, std::char_traits<char>, "
         "std::allocator<char> > const&, std::__cxx11::basic_string<char, std::char_traits<char>, "
         "std::allocator<char> > const&)+0x1f\r\n"},
        {"x _Z3fooi+0x4 y _Z3barv+0x10", "x foo(int)+0x4 y bar()+0x10"},
        // Plain C names, names without an offset and unreadable names stay.
        {"main+0x20", "main+0x20"},
        {"a _Z3fooi b", "a _Z3fooi b"},
        {"a _Zqqq+0x1", "a _Zqqq+0x1"},
        {"path/_Z3fooi+0x1", "path/_Z3fooi+0x1"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        Kit::CrashCatcher::DemangleSymbols(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST(CrashCatcher, ProbeFaults)
{
    // The exit codes are 128 plus the signal number: 139 for SIGSEGV (11), 136 for SIGFPE (8) and
    // 134 for SIGABRT (6). Stack overflow is tried on the main thread and on another one, since a
    // handler needs a separate stack on each thread to run at all once the normal stack is used
    // up.
    const struct
    {
        const char* fault;
        int exitCode;
        const char* start;
    } cases[] = {
        {"null", 139, "Exception: Access Violation (code 0xc0000005) at address "},
        {"divide", 136, "Exception: Integer Divide by Zero (code 0xc0000094)"},
        {"recurse", 139, "Exception: Stack Overflow (code 0xc00000fd)"},
        {"recurse-thread", 139, "Exception: Stack Overflow (code 0xc00000fd)"},
        {"throw", 134, "Unknown exception: (code 0xe06d7363)"},
    };
    for (const auto& c : cases) {
        TempFolder folder, data;
        const RunResult run = RunProgram(kProbe, {c.fault}, folder.path, data.path);
        EXPECT_EQ(ExitCode(run.status), c.exitCode) << c.fault << "\n" << run.errors;
        const std::string report = ReadFile(folder.path / "crash.txt");
        EXPECT_EQ(report.substr(0, std::strlen(c.start)), c.start) << c.fault << "\n" << report;
        EXPECT_EQ(report.find("Product:"), std::string::npos) << c.fault;
        ExpectReportProcess(run);
        if (std::string(c.fault) == "throw") {
            // The second line starts just after the first CR LF. "What: boom" and its line end are
            // 12 characters.
            const size_t second = report.find("\r\n") + 2;
            EXPECT_EQ(report.substr(second, 12), "What: boom\r\n");
        }
    }
}

TEST(CrashCatcher, AbortIsLeftToTheSystem)
{
    TempFolder folder, data;
    const RunResult run = RunProgram(kProbe, {"abort"}, folder.path, data.path);
    // Here the program must really die from the signal, so the raw status is examined; an exit
    // with code 134 would not pass. No report may be written either.
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGABRT) << run.status;
    EXPECT_FALSE(fs::exists(folder.path / "crash.txt"));
}

TEST(CrashCatcher, ReportGoesToTheDataFolderWhenTheCurrentOneIsGone)
{
    TempFolder folder, data;
    const RunResult run = RunProgram(kProbe, {"gone-folder"}, folder.path, data.path);
    EXPECT_EQ(ExitCode(run.status), 139) << run.errors;
    // The file is expected directly in the per-user data folder that RunProgram sets through
    // XDG_DATA_HOME, not in a subfolder of it.
    const std::string report = ReadFile(data.path / "crash.txt");
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u) << report;
    ExpectReportProcess(run);
}

TEST(CrashCatcher, NoReportProcessWithTheWindowSwitchOff)
{
    TempFolder folder, data;
    const RunResult run = RunProgram(kProbe, {"null", "--no-window"}, folder.path, data.path);
    EXPECT_EQ(ExitCode(run.status), 139);
    // The switch turns off only the windows: the report file is still written and the exit code
    // stays the same.
    EXPECT_TRUE(fs::exists(folder.path / "crash.txt"));
    EXPECT_EQ(run.errors.find("Fatal Error!"), std::string::npos) << run.errors;
}

} // namespace
