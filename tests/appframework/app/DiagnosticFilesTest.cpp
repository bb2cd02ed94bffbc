// The diagnostic files the program writes under names of its own ("trace1.txt", "trace2.txt",
// "mem_leaks.txt", "ScrError.txt", "crash.txt"): never through a link and only into a regular
// file; whatever else stands under the name goes untouched and the file goes to the per-user
// folder, as when the current folder cannot be written.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/CrashCatcher.h"
#include "duzeze/appframework/app/HTTPTransfer.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/core/MemoryTracker.h"
#include "duzeze/appframework/core/Trace.h"

#include "tests/appframework/AppTestSupport.h"

#include "platform/sys/Files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::string text;
    plat::ReadWholeFile(path.string(), text);
    return text;
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The current folder and the per-user folder for the object's life.
struct Surroundings
{
    fs::path previous = fs::current_path();
    std::string previousData = GetAppDataFolder();
    Surroundings(const fs::path& current, const fs::path& data)
    {
        fs::current_path(current);
        SetAppDataFolder(data.string() + "/");
    }
    ~Surroundings()
    {
        fs::current_path(previous);
        SetAppDataFolder(previousData);
    }
    Surroundings(const Surroundings&) = delete;
    Surroundings& operator=(const Surroundings&) = delete;
};

// One file: how the program comes to write it, with `first` as the current folder and `data` as
// the per-user one; it returns the start of what the file then holds.
struct DiagnosticFile
{
    const char* name;
    std::function<std::string(const fs::path& first, const fs::path& data)> write;
};

std::vector<DiagnosticFile> AllDiagnosticFiles()
{
    return {
        {"trace1.txt",
         [](const fs::path& first, const fs::path& data) {
             TraceWriter writer(first.string(), data.string());
             writer.Write("a trace line");
             return std::string("a trace line\n");
         }},
        {"trace2.txt",
         [](const fs::path& first, const fs::path& data) {
             TraceWriter writer(first.string(), data.string());
             writer.Write(std::string(TraceWriter::kSwitchAfter + 1, 'x')); // fills trace1.txt
             writer.Write("the second file");
             return std::string("the second file\n");
         }},
        {"mem_leaks.txt",
         [](const fs::path& first, const fs::path& data) {
             Surroundings around(first, data);
             MemoryTracker tracker;
             tracker.WriteLeakReport(first.string());
             return std::string("Memory Leak Report for ");
         }},
        {"ScrError.txt",
         [](const fs::path& first, const fs::path& data) {
             Surroundings around(first, data);
             apptest::BoxRecorder boxes;
             Kit::AppBase app;
             app.mScreensaverMode = true;
             app.MsgBox(std::string("a screensaver error"), std::string("title"), 0);
             return std::string("a screensaver error ");
         }},
        {"crash.txt",
         [](const fs::path& first, const fs::path& data) {
             Surroundings around(first, data);
             Kit::AppBase app;
             Kit::HTTPTransfer transfer;
             Kit::CrashCatcher catcher(transfer);
             catcher.SetApplication(&app); // takes the per-user folder
             plat::FaultDescription fault;
             fault.code = 0xC0000005;
             fault.signal = SIGSEGV;
             fault.address = 0x1000;
             const std::string report(catcher.BuildCrashReport(fault));
             catcher.WriteCrashFile(report);
             return report + "\r\n";
         }},
    };
}

// Runs the writer in a child process, so that each run is the program's first of its kind (the
// screensaver log starts afresh only at a run's first line), and returns what it returned.
std::string InChild(const std::function<std::string()>& write)
{
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // A crash report with nowhere to go comes to stderr.
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) ::dup2(quiet, 2);
        const std::string text = write();
        const bool sent = ::write(ends[1], text.data(), text.size()) == ssize_t(text.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(ends[1]);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return text;
}

class DiagnosticFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = QUORVALE_BINARY_DIR "/diagnostic_files_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mRoot = tmpl;
    }
    void TearDown() override { fs::remove_all(mRoot); }
    fs::path mRoot;
};

// What may stand under the file's name in the current folder, and where the file then goes.
TEST_F(DiagnosticFiles, NeverWrittenThroughALinkNorIntoAnythingButARegularFile)
{
    const fs::path first = mRoot / "current", data = mRoot / "data", elsewhere = mRoot / "elsewhere";
    const struct
    {
        const char* what;
        std::function<void(const fs::path& at)> make; // at: the name in a folder
        bool inFirst;  // written in the current folder; else in the per-user one
        bool inNeither; // the same stands in the per-user folder too: written nowhere
    } kinds[] = {
        {"nothing", [](const fs::path&) {}, true, false},
        {"an older file", [](const fs::path& at) { WriteFile(at, std::string(300000, 'o')); }, true, false},
        {"a link to a file elsewhere",
         [&](const fs::path& at) { fs::create_symlink(elsewhere / "other.txt", at); }, false, false},
        {"a link to a missing file elsewhere",
         [&](const fs::path& at) { fs::create_symlink(elsewhere / "made.txt", at); }, false, false},
        {"a folder", [](const fs::path& at) { fs::create_directories(at / "inner"); }, false, false},
        {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }, false, false},
        {"links in both folders",
         [&](const fs::path& at) { fs::create_symlink(elsewhere / "other.txt", at); }, false, true},
    };
    ::alarm(60); // no open may wait on a FIFO
    for (const DiagnosticFile& file : AllDiagnosticFiles()) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(file.name) + ": " + kind.what);
            for (const fs::path& folder : {first, data, elsewhere}) {
                fs::remove_all(folder);
                fs::create_directories(folder);
            }
            WriteFile(elsewhere / "other.txt", "keep");
            kind.make(first / file.name);
            if (kind.inNeither) kind.make(data / file.name);
            const fs::file_type type = fs::symlink_status(first / file.name).type();

            const std::string starts = InChild([&] { return file.write(first, data); });

            const fs::path written = (kind.inFirst ? first : data) / file.name;
            if (!kind.inNeither) {
                const std::string text = ReadFile(written);
                EXPECT_EQ(text.rfind(starts, 0), 0u) << text.substr(0, 80);
                EXPECT_LT(text.size(), 300000u) << "the older text is still there"; // emptied first
            }
            if (kind.inFirst) {
                EXPECT_FALSE(fs::exists(data / file.name));
            } else {
                // What stood in the current folder is as it was.
                EXPECT_EQ(fs::symlink_status(first / file.name).type(), type);
            }
            if (kind.inNeither) {
                EXPECT_EQ(fs::symlink_status(data / file.name).type(), fs::file_type::symlink);
            }
            // Nothing was written where a link leads, nor made there.
            EXPECT_EQ(ReadFile(elsewhere / "other.txt"), "keep");
            EXPECT_FALSE(fs::exists(elsewhere / "made.txt"));
        }
    }
    ::alarm(0);
}

} // namespace
