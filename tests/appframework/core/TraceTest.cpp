/*
 * Checks the trace writer that alternates between two files, the debugger print, and the memory
 * tracker with its leak report. The file tests run in a folder that SetUp creates and TearDown
 * removes. DebugCapture diverts debugger output into a string while it is in scope, and ReportBody
 * passes a report through a temporary file to get it as text. Most tracker tests use a tracker of
 * their own; those of the global operators use the shared one and therefore compare its count with
 * one taken beforehand.
 */
#include "duzeze/appframework/core/MemoryTracker.h"
#include "duzeze/appframework/core/Trace.h"

#include "platform/sys/DebugOutput.h"
#include "platform/sys/Files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class TraceFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so this must be a writable array and not a pointer
        // to a literal. Each test gets a folder of its own.
        char tmpl[] = QUORVALE_BINARY_DIR "/trace_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mRoot = tmpl;
    }
    void TearDown() override { plat::RemoveTree(mRoot); }

    std::string Read(const std::string& name) const
    {
        std::string content;
        plat::ReadWholeFile(mRoot + "/" + name, content);
        return content;
    }

    std::string mRoot;
};

TEST_F(TraceFile, FilesAlternateAfterTheCountPassesTheMark)
{
    // trace2.txt holds old text that starting it must remove.
    FILE* old = std::fopen((mRoot + "/trace2.txt").c_str(), "w");
    std::fputs("stale\n", old);
    std::fclose(old);

    TraceWriter writer(mRoot);
    // The count covers the text without line breaks: 60000 + 40000 is 100000, although the file
    // then holds 100002 bytes.
    const std::string a(60000, 'a'), b(40000, 'b');
    writer.Write(a);
    writer.Write(b); // exactly 100000: not above the mark, the file stays open
    EXPECT_EQ(writer.CharactersWritten(), 100000);
    writer.Write("cross"); // 100005: written whole, then the file is closed
    EXPECT_EQ(writer.CharactersWritten(), 0);
    EXPECT_EQ(Read("trace1.txt"), a + "\n" + b + "\n" + "cross\n");
    EXPECT_EQ(Read("trace2.txt"), "stale\n"); // not started yet

    // The next line, not the closing of the full file, opens the other one and empties it, so the
    // stale text goes only now.
    writer.Write("next");
    EXPECT_EQ(writer.FileNumber(), 2);
    // A single line may pass the mark by itself. It is still written whole, 4 + 100001 characters,
    // and the line after it starts trace1.txt afresh, dropping what that file held.
    const std::string e(100001, 'e');
    writer.Write(e);
    EXPECT_EQ(Read("trace2.txt"), "next\n" + e + "\n");
    writer.Write("again");
    EXPECT_EQ(writer.FileNumber(), 1);
    EXPECT_EQ(Read("trace1.txt"), "again\n");
}

TEST_F(TraceFile, UnwritableFolderFallsBack)
{
    ASSERT_TRUE(plat::CreateFolder(mRoot + "/data"));
    {
        // The first folder does not exist, so opening a file there fails and the second folder is
        // used. The block ends the writer before its file is read.
        TraceWriter writer(mRoot + "/missing", mRoot + "/data");
        writer.Write("line");
    }
    std::string content;
    ASSERT_TRUE(plat::ReadWholeFile(mRoot + "/data/trace1.txt", content));
    EXPECT_EQ(content, "line\n");

    // With nowhere to write, the line is lost and the next one tries the other file.
    TraceWriter lost(mRoot + "/missing", mRoot + "/missing too");
    lost.Write("gone");
    EXPECT_EQ(lost.FileNumber(), 1);
    lost.Write("gone");
    EXPECT_EQ(lost.FileNumber(), 2);
}

TEST_F(TraceFile, LinesFromSeveralThreadsStayWhole)
{
    TraceWriter writer(mRoot);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the thread starts. The
        // writer is shared by reference and must outlive the joins below.
        threads.emplace_back([&writer, t] {
            for (int i = 0; i < 500; ++i)
                writer.Write(std::string(99, char('A' + t)) + char('0' + i % 10));
        });
    }
    for (auto& th : threads)
        th.join();
    size_t lines = 0;
    for (const char* name : {"trace1.txt", "trace2.txt"}) {
        std::istringstream in(Read(name));
        std::string line;
        while (std::getline(in, line)) {
            ++lines;
            ASSERT_EQ(line.size(), 100u);
            // A line is 99 equal letters and a digit, so the first character unlike the start must
            // be at index 99. Text mixed in from another thread would show up earlier.
            EXPECT_EQ(line.find_first_not_of(line[0]), 99u) << line;
        }
    }
    EXPECT_GT(lines, 0u);
}

// Collects the debugger output while alive.
struct DebugCapture
{
    std::string text;
    DebugCapture()
    {
        // The sink receives this object's address, so the object must not move while registered.
        // The destructor clears the sink instead of restoring an earlier one, so captures must not
        // be nested.
        plat::SetDebugOutputSink(
            [](std::string_view t, void* self) { static_cast<DebugCapture*>(self)->text += t; }, this);
    }
    ~DebugCapture() { plat::SetDebugOutputSink(nullptr, nullptr); }
};

TEST(TraceDebug, DebugPrintSendsCodePageText)
{
    DebugCapture capture;
    // In this wide format %s takes a wide string. U+0416 goes out as the single byte C6, its code
    // in Windows-1251, and %4lu pads 7 to four columns, which makes four blanks together with the
    // one before it.
    DebugPrint(L"%s=%d %4lu|", L"\u0416", 5, 7ul);
    EXPECT_EQ(capture.text, "\xC6=5    7|");
}

// The report body after the header line (which carries the time).
std::string ReportBody(MemoryTracker& tracker)
{
    FILE* f = std::tmpfile();
    tracker.WriteReport(f);
    // C requires a repositioning between writing to a stream and reading from it, and the reading
    // has to start at the beginning.
    std::rewind(f);
    std::string all;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        all.append(buf, n);
    std::fclose(f);
    const std::string head = "Memory Leak Report for ";
    EXPECT_EQ(all.compare(0, head.size(), head), 0);
    // The header ends at the first empty line. Without one the whole text is returned, so the
    // caller's comparison fails and shows it.
    size_t blank = all.find("\n\n");
    return blank == std::string::npos ? all : all.substr(blank + 2);
}

TEST(TraceLeakReport, RowsPaddingAndTotals)
{
    char block[20];
    // Eighteen letters and two unprintable bytes make 20; the literal's terminator is left out.
    std::memcpy(block, "ABCDEFGHIJKLMNOPQR\x01\xFF", 20);
    MemoryTracker tracker;
    tracker.Track(block, 20, "src/x.cpp", 7);
    DebugCapture capture;
    std::string body = ReportBody(tracker);
    // The second row has 4 of 16 bytes. Each of the 12 missing ones gives a tab in the hex column
    // and a dot in the character column, where unprintable bytes are dots too. The blank after the
    // eighth character appears in the full row but not in the padding.
    const std::string expected = "src/x.cpp(7) : Leak 20 bytes\n"
                                 "\t41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 \t\tABCDEFGH IJKLMNOP\n"
                                 "\t51 52 01 FF " +
                                 std::string(12, '\t') + "\tQR.." + std::string(12, '.') +
                                 "\n\n"
                                 "-----------------------------------------------------------\n"
                                 "Total Unfreed: 20 bytes (0KB)\n\n";
    EXPECT_EQ(body, expected);
    // The leak line and the totals also go to the debugger; the byte dump does not.
    EXPECT_NE(capture.text.find("src/x.cpp(7) : Leak 20 bytes\n"), std::string::npos);
    EXPECT_NE(capture.text.find("Total Unfreed: 20 bytes (0KB)\n\n"), std::string::npos);
    EXPECT_EQ(capture.text.find("41 42"), std::string::npos);
}

TEST(TraceLeakReport, SingularAndKilobytes)
{
    struct Case
    {
        size_t size;
        const char* leakLine;
        const char* total;
    };
    // The leak line is singular for 0 as well as 1, while the total keeps the plural. Kilobytes
    // are a whole division by 1024, so 1023 gives 0 and 1500 gives 1.
    const Case cases[] = {
        {1, "f(1) : Leak 1 byte\n", "Total Unfreed: 1 bytes (0KB)\n"},
        {0, "f(1) : Leak 0 byte\n", "Total Unfreed: 0 bytes (0KB)\n"},
        {2, "f(1) : Leak 2 bytes\n", "Total Unfreed: 2 bytes (0KB)\n"},
        {1023, "f(1) : Leak 1023 bytes\n", "Total Unfreed: 1023 bytes (0KB)\n"},
        {1500, "f(1) : Leak 1500 bytes\n", "Total Unfreed: 1500 bytes (1KB)\n"},
    };
    std::vector<unsigned char> memory(1500, 0x20);
    for (const auto& c : cases) {
        // A new tracker for each case keeps the earlier sizes out of the total.
        MemoryTracker tracker;
        tracker.Track(memory.data(), c.size, "f", 1);
        std::string body = ReportBody(tracker);
        EXPECT_EQ(body.compare(0, std::strlen(c.leakLine), c.leakLine), 0) << body.substr(0, 40);
        EXPECT_NE(body.find(c.total), std::string::npos) << c.size;
    }
    // A block of exactly 16 bytes is one full row and no padding.
    MemoryTracker tracker;
    tracker.Track(memory.data(), 16, "g", 2);
    // The character column: a tab, eight blanks, the blank after the eighth, eight blanks.
    const std::string row =
        "\t20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 \t\t" + std::string(17, ' ') + "\n";
    // 21 is the length of the leak line with its line break, and 3 takes in the two breaks and the
    // first dash. A full last row ends its own line before those two breaks, so one more break
    // follows it than follows a padded row.
    EXPECT_EQ(ReportBody(tracker).substr(0, 21 + row.size() + 3), "g(2) : Leak 16 bytes\n" + row + "\n\n-");
}

TEST(TraceMemory, RecordsAreKeptPerBlock)
{
    MemoryTracker tracker;
    char a[8] = {}, b[4] = {};
    tracker.Track(a, 4, "a.cpp", 1);
    tracker.Track(b, 4, "b.cpp", 2);
    tracker.Track(a, 8, "c.cpp", 3); // the same block again overwrites
    EXPECT_EQ(tracker.Count(), 2u);
    tracker.Untrack(b);
    tracker.Untrack(b);                // unknown now: nothing changes
    tracker.Track(nullptr, 4, "n", 0); // a failed allocation is not recorded
    EXPECT_EQ(tracker.Count(), 1u);

    std::string longName(400, 'x');
    tracker.Track(b, 1, longName.c_str(), 9);
    std::string body = ReportBody(tracker);
    EXPECT_NE(body.find("c.cpp(3) : Leak 8 bytes"), std::string::npos);
    // Names are kept up to 259 characters: 259 of them directly before the line number must be
    // found, and 260 in a row must not.
    EXPECT_NE(body.find(std::string(259, 'x') + "(9)"), std::string::npos);
    EXPECT_EQ(body.find(std::string(260, 'x')), std::string::npos);

    tracker.Shutdown();
    EXPECT_FALSE(tracker.IsEnabled());
    EXPECT_EQ(tracker.Count(), 0u);
    tracker.Track(a, 4, "late.cpp", 1);
    EXPECT_EQ(tracker.Count(), 0u);
}

TEST(TraceMemory, ReportFileOnlyWhenEnabled)
{
    char tmpl[] = QUORVALE_BINARY_DIR "/leak_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string root = tmpl;
    char block[3] = {'x', 'y', 'z'};
    MemoryTracker tracker;
    tracker.Track(block, 3, "k.cpp", 5);
    // The report flag is off and WriteLeakReport still writes the file, so a caller that wants the
    // flag honoured has to ask for it. After Shutdown the call returns false.
    EXPECT_FALSE(tracker.IsReportEnabled());
    EXPECT_TRUE(tracker.WriteLeakReport(root));
    std::string content;
    ASSERT_TRUE(plat::ReadWholeFile(root + "/mem_leaks.txt", content));
    EXPECT_NE(content.find("k.cpp(5) : Leak 3 bytes\n\t78 79 7A "), std::string::npos);
    tracker.Shutdown();
    EXPECT_FALSE(tracker.WriteLeakReport(root));
    plat::RemoveTree(root);
}

struct Throws
{
    Throws() { throw 1; }
};

// Builds without the tracking operators (the sanitizer builds) have one case, those with them the
// other.
#if !defined(QUORVALE_TRACKER_OPERATORS)
TEST(TraceMemory, GlobalOperatorsLeftAloneRecordNothing)
{
    ASSERT_FALSE(MemoryTrackerBuiltIn());
    // The file-and-line form allocates normally and records nothing.
    size_t before = GetMemoryTracker().Count();
    int* p = KIT_NEW int(5);
    EXPECT_EQ(*p, 5);
    EXPECT_EQ(GetMemoryTracker().Count(), before);
    delete p;
}
#else
TEST(TraceMemory, GlobalOperatorsWhenBuiltIn)
{
    ASSERT_TRUE(MemoryTrackerBuiltIn());
    MemoryTracker& tracker = GetMemoryTracker();
    size_t before = tracker.Count();
    int* p = KIT_NEW int(5);
    int* arr = KIT_NEW int[4];
    EXPECT_EQ(tracker.Count(), before + 2);
    delete p;
    delete[] arr;
    EXPECT_EQ(tracker.Count(), before);
    // A plain allocation is not recorded, and releasing it changes nothing.
    int* plain = new int(1);
    EXPECT_EQ(tracker.Count(), before);
    delete plain;
    EXPECT_EQ(tracker.Count(), before);
    // A constructor that throws releases the block through the matching form.
    EXPECT_THROW((void)(KIT_NEW Throws()), int);
    EXPECT_EQ(tracker.Count(), before);
    // Exhaustion: the throwing forms throw, only the nothrow forms return null.
    const size_t huge = SIZE_MAX / 4;
    // The operators are called as functions because a compiler may leave out a new expression
    // whose result is unused.
    EXPECT_THROW((void)::operator new(huge), std::bad_alloc);
    EXPECT_THROW((void)::operator new(huge, __FILE__, __LINE__), std::bad_alloc);
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    EXPECT_EQ(tracker.Count(), before);
}
#endif

} // namespace
