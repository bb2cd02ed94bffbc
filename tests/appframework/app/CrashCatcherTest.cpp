// The crash catcher: the report of an injected fault, "crash.txt", the map-file resolver, the
// crash windows and upload against a server on 127.0.0.1, and real faults in probe programs.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/CrashCatcher.h"
#include "duzeze/appframework/app/CrashWindowHost.h"
#include "duzeze/appframework/app/HTTPTransfer.h"

#include "platform/sys/Clock.h"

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

extern char** environ;

// Counts the global allocations while a test asks for it. Builds that replace the operators with
// the framework's tracking ones cannot count this way.
#if !defined(QUORVALE_TRACKER_OPERATORS)
namespace {
std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};
void* CountedAllocate(size_t size)
{
    if (gCounting.load()) gAllocations.fetch_add(1);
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
        std::string pattern = (fs::temp_directory_path() / "quorvale-crash-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// The current folder for the test's life.
struct InFolder
{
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
    Kit::HTTPTransfer transfer;
    std::unique_ptr<CrashCatcher> catcher = std::make_unique<CrashCatcher>(transfer);
};

TEST_F(CrashReportTest, FirstLinesNameTheFaultAndItsLogicalAddress)
{
    const std::string report(catcher->BuildCrashReport(InjectedFault(0xC0000005)));
    const std::string start = "Exception: Access Violation (code 0xc0000005) at address 00005555555561A0 in "
                              "thread 1A2B\r\nModule: quorvale\r\nLogical Address: 0002:000011A0\r\n\r\n";
    EXPECT_EQ(report.substr(0, start.size()), start);
    EXPECT_STREQ(catcher->GetErrorTitle(), "Exception at 0002:000011A0");
}

TEST_F(CrashReportTest, CodesOutsideTheNameTable)
{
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
    const uintptr_t stack[] = {0x5555555561A0, 0x555555554010, 0x1000};
    fault.stack = stack;
    fault.stackDepth = 3;
    fault.hasRegisters = true;
    fault.registers.pc = 0x5555555561A0;
    fault.registers.fp = 0x10;
    fault.registers.cs = 0x33;
    fault.registers.flags = 0x10246;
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
    EXPECT_EQ(
        text.substr(0, text.find("Module:")),
        "Unknown exception: (code 0xe06d7363) at address 00005555555561A0 in thread 1A2B\r\nWhat: boom\r\n");
    EXPECT_EQ(text.find("RIP:"), std::string::npos);
}

TEST_F(CrashReportTest, ApplicationLinesEqualTheApplicationsOwn)
{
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
        EXPECT_EQ(report.substr(report.size() - lines.size() - 2), "\r\n" + lines);
        EXPECT_EQ(app.GetCrashInfoText(), lines);
        EXPECT_NE(report.find("\r\nSDL Ver: "), std::string::npos);
        catcher->SetApplication(nullptr);
    }
    plat::SetClock(nullptr);

    const std::string alone(catcher->BuildCrashReport(InjectedFault(0xC0000005)));
    EXPECT_EQ(alone.find("Product:"), std::string::npos);
    EXPECT_EQ(alone.find("SDL Ver:"), std::string::npos);
    EXPECT_NE(alone.find("\r\nSystem Ver: "), std::string::npos);
}

TEST_F(CrashReportTest, CrashFileIsTheReportAndOneLineEndAndNothingIsAllocated)
{
    TempFolder folder;
    InFolder inside(folder.path);
    plat::FaultDescription fault = InjectedFault(0xC0000005);
    const uintptr_t stack[] = {0x5555555561A0, 0x555555554010};
    fault.stack = stack;
    fault.stackDepth = 2;
    fault.hasRegisters = true;
#if defined(QUORVALE_COUNTS_ALLOCATIONS)
    gAllocations.store(0);
    gCounting.store(true);
#endif
    const std::string_view report = catcher->BuildCrashReport(fault);
    const char* path = catcher->WriteCrashFile(report);
#if defined(QUORVALE_COUNTS_ALLOCATIONS)
    gCounting.store(false);
    EXPECT_EQ(gAllocations.load(), 0);
#endif
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, "crash.txt");
    const std::string file = ReadFile(folder.path / "crash.txt");
    EXPECT_EQ(file, std::string(report) + "\r\n");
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
        std::string text = std::string("at ") + c.address + " quorvale\r\n";
        CrashCatcher::ResolveMapFileAddresses(text, kMapFile);
        EXPECT_EQ(text, std::string("at ") + c.resolved + " quorvale\r\n") << c.address;
    }
}

TEST(MapFile, LineEntriesOnlyFromEightyCharacterLinesInsideASection)
{
    const std::string symbol = " 0001:00000000       _first                     00401000 f   a.obj\n";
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
    std::string map = " 0001:00000000       " + name + " " + std::string(10000, 'x') + "\n";
    std::string text = "0001:00000000 and 0001:00000001";
    CrashCatcher::ResolveMapFileAddresses(text, map);
    EXPECT_EQ(text, name + " and " + name + "+0x1");
}

TEST(MapFile, FirstMapFileOfTheFolder)
{
    TempFolder folder;
    std::ofstream(folder.path / "b.map")
        << " 0001:00000000       _second                    00401000 f   b.obj\n";
    std::ofstream(folder.path / "a.map")
        << " 0001:00000000       _first                     00401000 f   a.obj\n";
    std::string text = "0001:00000001";
    EXPECT_TRUE(CrashCatcher::ResolveMapFileAddressesInFolder(text, folder.path.string()));
    EXPECT_EQ(text, "_first+0x1");
    TempFolder empty;
    EXPECT_FALSE(CrashCatcher::ResolveMapFileAddressesInFolder(text, empty.path.string()));
}

TEST(MapFile, ParseHex)
{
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

// Answers the boxes from a script and records what they showed.
class ScriptedHost : public Kit::CrashWindowHost
{
public:
    std::vector<int> answers;
    std::vector<bool> retries;
    std::vector<std::string> boxes;
    std::vector<std::vector<std::string>> buttons;
    std::function<void()> onRetryAsked;
    int progressOpened = 0;

    int AskButtons(const std::string& caption, const std::string& text, bool,
                   const std::vector<std::string>& labels) override
    {
        boxes.push_back(caption + "|" + text);
        buttons.push_back(labels);
        if (answers.empty()) return -1;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    bool AskRetry(const std::string& caption, const std::string& text) override
    {
        boxes.push_back(caption + "|" + text);
        if (onRetryAsked) onRetryAsked();
        const bool retry = !retries.empty() && retries.front();
        if (!retries.empty()) retries.erase(retries.begin());
        return retry;
    }
    void OpenProgress(const std::string&, int, int) override { ++progressOpened; }
    void SetProgressText(const std::string&) override {}
    bool PumpProgress() override { return true; }
    void CloseProgress() override {}
    uint32_t Now() override { return plat::TickCount(); }
    void Sleep(uint32_t ms) override { plat::SleepMs(ms); }
};

// A report server answering each POST with the next status line of its script.
struct ReportServer
{
    std::mutex lock;
    std::vector<std::string> requests;
    std::vector<std::string> statuses;
    crashtest::TestServer server{[this](int fd) {
        const std::string request = crashtest::TestServer::ReadRequest(fd);
        std::string status;
        {
            std::lock_guard<std::mutex> guard(lock);
            status = statuses.empty() ? "200 OK" : statuses[std::min(requests.size(), statuses.size() - 1)];
            requests.push_back(request);
        }
        crashtest::TestServer::SendAll(fd, "HTTP/1.1 " + status + "\r\nContent-Length: 0\r\n\r\n");
    }};
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return requests.size();
    }
};

struct CrashUploadTest : ::testing::Test
{
    Kit::HTTPTransfer transfer;
    std::unique_ptr<CrashCatcher> catcher = std::make_unique<CrashCatcher>(transfer);
    ScriptedHost host;
    ReportServer server;

    void SetUp() override
    {
        catcher->SetWindowHost(&host);
        catcher->mUploadHost = server.server.Address();
        catcher->mHasApplication = true;
        catcher->mProductName = "Quorvale";
        catcher->mProductVersion = "1.0";
    }
    void Show() { catcher->ShowErrorWindow("Exception at 0001:00000010", "abc"); }
};

std::string Part(const std::string& name, const std::string& value)
{
    return "-----------------------------7d3e1f30eec\r\nContent-Disposition: form-data; name=\"" + name +
           "\"\r\n\r\n" + value + "\r\n";
}

std::string Request(const std::string& host, const std::string& body)
{
    return "POST /deluxe_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; "
           "boundary=---------------------------7d3e1f30eec\r\nUser-Agent: Mozilla/4.0 (compatible; "
           "quorvale)\r\n"
           "Host: " +
           host + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

const std::string kFiveParts = Part("prod", "Quorvale") + Part("version", "1.0") + Part("usertext", "") +
                               Part("errortitle", "Exception at 0001:00000010") + Part("errortext", "abc");
const std::string kClosing = "-----------------------------7d3e1f30eec--\r\n";

TEST_F(CrashUploadTest, SendReportIsOfferedOnlyWithAHostAndAnApplication)
{
    for (int variant = 0; variant < 2; ++variant) {
        host.buttons.clear();
        catcher->mUploadHost = variant == 0 ? "" : server.server.Address();
        catcher->mHasApplication = variant != 0 ? false : true;
        Show();
        ASSERT_EQ(host.buttons.size(), 1u);
        EXPECT_EQ(host.buttons[0], std::vector<std::string>{"Close Now"});
    }
    EXPECT_EQ(server.Count(), 0u);
}

TEST_F(CrashUploadTest, ErrorWindowShowsTheHeaderAndTheFirstFortyLines)
{
    std::string text;
    for (int i = 1; i <= 41; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    catcher->mReportPath = "/somewhere/crash.txt";
    catcher->ShowErrorWindow("Exception at 0001:00000010", text);
    ASSERT_EQ(host.boxes.size(), 1u);
    const std::string& box = host.boxes[0];
    EXPECT_EQ(box.substr(0, 48), "Fatal Error!|An unexpected error has occured!\n\nl");
    EXPECT_NE(box.find("line 40\n"), std::string::npos);
    EXPECT_EQ(box.find("line 41"), std::string::npos);
    EXPECT_NE(box.find("/somewhere/crash.txt"), std::string::npos);
    EXPECT_EQ(host.buttons[0], (std::vector<std::string>{"Send Report", "Close Now"}));
}

TEST_F(CrashUploadTest, SendContinueAndDoneIsOnePost)
{
    host.answers = {0, 0};
    Show();
    ASSERT_EQ(server.Count(), 1u);
    const std::string body = kFiveParts + kClosing;
    ASSERT_EQ(body.size(), 557u);
    EXPECT_EQ(server.requests[0], Request(server.server.Address(), body));
    EXPECT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[1],
              "Error Details|Please help out by providing as much information as you can about this crash.");
    EXPECT_EQ(host.progressOpened, 1);
}

TEST_F(CrashUploadTest, ExtraFieldsComeFirstInNameOrder)
{
    catcher->mReportParams = {{"zeta", "2"}, {"alpha", "1"}};
    host.answers = {0, 0};
    Show();
    ASSERT_EQ(server.Count(), 1u);
    const std::string body = Part("alpha", "1") + Part("zeta", "2") + kFiveParts + kClosing;
    ASSERT_EQ(body.size(), 742u);
    EXPECT_EQ(server.requests[0], Request(server.server.Address(), body));
}

TEST_F(CrashUploadTest, FailureRetriedThenDone)
{
    server.statuses = {"500 Oops", "200 OK"};
    host.answers = {0, 0};
    host.retries = {true};
    std::vector<int> seen;
    host.onRetryAsked = [&] { seen.push_back(transfer.GetResultCode()); };
    Show();
    EXPECT_EQ(seen, std::vector<int>{Kit::TRANSFER_IDLE});
    EXPECT_EQ(std::count_if(
                  host.boxes.begin(), host.boxes.end(),
                  [](const std::string& b) { return b == "Connection Failed|Failed to connect to server."; }),
              1);
    EXPECT_EQ(server.Count(), 2u);
}

TEST_F(CrashUploadTest, NotFoundThenCancelEnds)
{
    server.statuses = {"404 Not Found"};
    host.answers = {0, 0};
    host.retries = {false};
    Show();
    EXPECT_EQ(server.Count(), 1u);
    EXPECT_EQ(host.boxes.back(), "Connection Failed|Failed to connect to server.");
}

TEST_F(CrashUploadTest, AbortInTheDetailsSendsNothing)
{
    host.answers = {0, 1};
    Show();
    EXPECT_EQ(server.Count(), 0u);
    EXPECT_EQ(host.progressOpened, 0);
}

TEST(CrashUpload, ProgressTextGrowsEachSecondAndStartsAgain)
{
    EXPECT_EQ(CrashCatcher::ProgressText(0), "Please Wait");
    EXPECT_EQ(CrashCatcher::ProgressText(1), "Please Wait .");
    EXPECT_EQ(CrashCatcher::ProgressText(9), "Please Wait . . . . . . . . .");
    EXPECT_EQ(CrashCatcher::ProgressText(10), "Please Wait");
    EXPECT_EQ(CrashCatcher::ProgressText(11), "Please Wait .");
}

// ---------------------------------------------------------------------------------------------
// Real faults in separate programs

struct RunResult
{
    int status = 0;
    std::string errors;
};

// Runs a program headless in a folder with its own per-user data folder and reads its stderr to
// the end (which comes only once the report process it may start has ended too).
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& folder,
                     const fs::path& dataHome)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("QUORVALE_", 0) == 0 || text.rfind("XDG_DATA_HOME=", 0) == 0 ||
            text.rfind("ASAN_OPTIONS=", 0) == 0)
            continue;
        environment.push_back(text);
    }
    environment.push_back("QUORVALE_HEADLESS=1");
    environment.push_back("XDG_DATA_HOME=" + dataHome.string());
    environment.push_back("ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0");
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
    EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    RunResult result;
    EXPECT_EQ(spawned, 0) << program;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) result.errors.append(buffer, size_t(n));
    close(pipeEnds[0]);
    if (spawned == 0) waitpid(pid, &result.status, 0);
    return result;
}

const std::string kProbe = std::string(QUORVALE_BINARY_DIR) + "/tests/probes/crash_probe";
const std::string kKitDemo = std::string(QUORVALE_BINARY_DIR) + "/tools/kitdemo";

int ExitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

TEST(CrashCatcher, TheApplicationsCrashWorkRunsAfterTheReport)
{
    TempFolder folder, data;
    const RunResult run = RunProgram(kProbe, {"app-null"}, folder.path, data.path);
    EXPECT_EQ(ExitCode(run.status), 139) << run.errors;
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
            const size_t second = report.find("\r\n") + 2;
            EXPECT_EQ(report.substr(second, 12), "What: boom\r\n");
        }
    }
}

TEST(CrashCatcher, AbortIsLeftToTheSystem)
{
    TempFolder folder, data;
    const RunResult run = RunProgram(kProbe, {"abort"}, folder.path, data.path);
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGABRT) << run.status;
    EXPECT_FALSE(fs::exists(folder.path / "crash.txt"));
}

TEST(CrashCatcher, ReportGoesToTheDataFolderWhenTheCurrentOneIsGone)
{
    TempFolder folder, data;
    const RunResult run = RunProgram(kProbe, {"gone-folder"}, folder.path, data.path);
    EXPECT_EQ(ExitCode(run.status), 139) << run.errors;
    const std::string report = ReadFile(data.path / "crash.txt");
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u) << report;
    ExpectReportProcess(run);
}

TEST(CrashCatcher, NoReportProcessWithTheWindowSwitchOff)
{
    TempFolder folder, data;
    const RunResult run = RunProgram(kProbe, {"null", "--no-window"}, folder.path, data.path);
    EXPECT_EQ(ExitCode(run.status), 139);
    EXPECT_TRUE(fs::exists(folder.path / "crash.txt"));
    EXPECT_EQ(run.errors.find("Fatal Error!"), std::string::npos) << run.errors;
}

} // namespace
