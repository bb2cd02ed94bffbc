// The text of the trace file the program writes to now. The trace writer opens its file once, in
// whatever folder was current then, and keeps it open; the test finds it among the process's open
// files.
#pragma once

#include "duzeze/appframework/core/Trace.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tracetest {

// Test programs run side by side in one build folder, and each starts its trace file there anew
// (emptied), so a trace file of the build folder can shrink or change under a test that reads it.
// Before this process traces anything (as the test program starts), its trace is started in a
// folder of its own ("test-traces/<pid>" of the current folder), with one line saying so.
inline void TraceInAFolderOfItsOwn()
{
    static const bool started = [] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
            const std::string name = std::filesystem::read_symlink(entry.path(), error).filename().string();
            if (!error && (name == "trace1.txt" || name == "trace2.txt"))
                return false; // traced already: the file stays where it is
        }
        const std::filesystem::path here = std::filesystem::current_path();
        const std::filesystem::path own = here / "test-traces" / std::to_string(::getpid());
        std::filesystem::create_directories(own, error);
        std::filesystem::current_path(own, error);
        if (!error)
            TraceToFile("trace of test process " + std::to_string(::getpid()));
        std::filesystem::current_path(here, error);
        return true;
    }();
    (void)started;
}

inline const bool kTraceInAFolderOfItsOwn = (TraceInAFolderOfItsOwn(), true);

// The contents of the open "trace1.txt" or "trace2.txt" (both, when both are open); empty when
// nothing was traced yet.
inline std::string OpenTraceText()
{
    TraceInAFolderOfItsOwn();
    std::string text;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (error)
            continue;
        const std::string name = target.filename().string();
        if (name != "trace1.txt" && name != "trace2.txt")
            continue;
        std::ifstream in(target, std::ios::binary);
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

} // namespace tracetest
