// The text of the trace file the program writes to now. The trace writer opens its file once, in
// whatever folder was current then, and keeps it open; the test finds it among the process's open
// files.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tracetest {

// The contents of the open "trace1.txt" or "trace2.txt" (both, when both are open); empty when
// nothing was traced yet.
inline std::string OpenTraceText()
{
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
