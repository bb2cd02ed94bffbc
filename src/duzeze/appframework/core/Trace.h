// Diagnostic output: the two rotating trace files and printf-style debugger messages.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

// Appends lines to "trace1.txt" and "trace2.txt" in turn. A file is emptied when it is started and
// closed once more than 100000 characters (line ends not counted) have gone into it; the line that
// crosses the mark is still written whole, and the next line starts the other file. Safe to call
// from several threads.
class TraceWriter
{
public:
    static constexpr int64_t kSwitchAfter = 100000;

    // folder: where the files go ("" is the current folder). fallback: where they go when a file
    // cannot be made there ("" means the per-user data folder once it is set).
    explicit TraceWriter(std::string folder = "", std::string fallback = "");
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Writes the text and a line end, and flushes. A line whose file cannot be opened is lost.
    void Write(const std::string& text);

    // 1 or 2: the file in use or last opened.
    int32_t FileNumber() const;
    int64_t CharactersWritten() const;

private:
    std::string mFolder;
    std::string mFallback;
    mutable std::mutex mLock;
    FILE* mFile = nullptr;
    int32_t mFileIndex = 1; // the next file opened is number ((index + 1) mod 2) + 1
    int64_t mWritten = 0;
};

// Appends one line to the program's trace files (in the current folder).
void TraceToFile(const std::string& text);
// Tells a fault the run goes on after: one line on stderr (program text, written there as UTF-8),
// flushed at once, and the same line in the trace files.
void TellAndTrace(const std::string& text);

// Formats like FormatString (wide: %s takes a wide string) and sends the text, in the program's
// code page, to the debugger output. No line end is added.
void DebugPrint(const wchar_t* format, ...);

// Opens a diagnostic file ("trace1.txt", "mem_leaks.txt", "ScrError.txt") in the folder, or, when it
// cannot be made there, in the fallback folder ("" means the per-user data folder once it is set).
// A name held by a symbolic link or by anything but a regular file counts as one that cannot be
// made: it is left as it is and never written through (plat::OpenOwnFile).
// Null when neither works.
FILE* OpenDiagnosticFile(const std::string& folder, const std::string& name, const char* mode,
                         const std::string& fallback = "");
