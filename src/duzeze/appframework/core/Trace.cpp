// The trace writer, debugger messages and diagnostic files.
#include "duzeze/appframework/core/Trace.h"

#include "duzeze/appframework/core/Common.h"
#include "platform/sys/DebugOutput.h"
#include "platform/sys/Files.h"
#include "platform/sys/TextCodec.h"

#include <cstdarg>
#include <cstdio>

FILE* OpenDiagnosticFile(const std::string& folder, const std::string& name, const char* mode,
                         const std::string& fallback)
{
    // Never through a link, and only into a regular file: a link or anything else under the name
    // is left as it is, and the file goes to the other folder, as when the first cannot be written.
    std::string first = folder.empty() ? name : AddTrailingSlash(folder) + name;
    if (FILE* f = plat::OpenOwnFile(first, mode)) return f;
    std::string other = fallback.empty() ? GetAppDataFolder() : fallback;
    if (other.empty()) return nullptr;
    return plat::OpenOwnFile(AddTrailingSlash(other) + name, mode);
}

TraceWriter::TraceWriter(std::string folder, std::string fallback)
    : mFolder(std::move(folder)), mFallback(std::move(fallback))
{
}

TraceWriter::~TraceWriter()
{
    if (mFile) std::fclose(mFile);
}

void TraceWriter::Write(const std::string& text)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (!mFile) {
        mFileIndex = (mFileIndex + 1) % 2;
        mFile = OpenDiagnosticFile(mFolder, FormatString("trace%d.txt", mFileIndex + 1), "w", mFallback);
        if (!mFile) return;
    }
    std::fwrite(text.data(), 1, text.size(), mFile);
    std::fputc('\n', mFile);
    std::fflush(mFile);
    mWritten += int64_t(text.size());
    if (mWritten > kSwitchAfter) {
        std::fclose(mFile);
        mFile = nullptr;
        mWritten = 0;
    }
}

int32_t TraceWriter::FileNumber() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mFileIndex + 1;
}

int64_t TraceWriter::CharactersWritten() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mWritten;
}

void TraceToFile(const std::string& text)
{
    // Never destroyed: error paths may still trace while other static objects go away.
    static TraceWriter* writer = new TraceWriter();
    writer->Write(text);
}

void TellAndTrace(const std::string& text)
{
    // Program text (the code page) on stderr is UTF-8, as everywhere at that boundary.
    std::fprintf(stderr, "%s\n", plat::Cp1251ToUtf8(text).c_str());
    std::fflush(stderr);
    TraceToFile(text);
}

void DebugPrint(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = FormatStringV(format, args);
    va_end(args);
    plat::DebugOutput(ToNarrow(text));
}
