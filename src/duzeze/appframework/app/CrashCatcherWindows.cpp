// The report process, the crash windows ("Fatal Error!", "Error Details", "Submitting Report")
// and the report upload.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/CrashCatcher.h"
#include "duzeze/appframework/app/CrashWindows.h"
#include "duzeze/appframework/app/HTTPTransfer.h"
#include "duzeze/appframework/app/ProgramGlobals.h"
#include "duzeze/appframework/core/Common.h"

#include "platform/sys/Files.h"
#include "platform/sys/Headless.h"
#include "platform/sys/TextCodec.h"
#include "platform/win/Clipboard.h"

#include <cstdlib>

namespace Kit {
namespace detail {

// Rebuilds a crash report from environment variables and a report file, shows it in the crash
// windows and posts it as a multipart form. RunReportProcess fills the catcher's fields, then
// ShowErrorWindow hands control to CrashWindows, whose clicks come back through StartSubmit and
// JoinSubmit. The upload thread reads those fields without a lock, so they must be set before
// StartSubmit and left alone until JoinSubmit returns.
constexpr const char* kReportBoundary = "---------------------------7d3e1f30eec";

// Two digits make one byte, so "413D" gives "A=". Decoding stops at the first pair ParseHex
// refuses and keeps the bytes before it; an odd last digit is dropped.
std::string FromHex(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        uint32_t value = 0;
        if (!CrashCatcher::ParseHex(std::string_view(text).substr(i, 2), value)) break;
        out += char(value);
    }
    return out;
}

// An unset variable reads as an empty string, so callers cannot tell it from one set to nothing.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The lines of a text; CR LF and LF end a line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // A line end at the very end adds no empty line, but blank lines inside stay: "a\n\nb\n" gives
    // "a", "" and "b".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace detail

bool CrashCatcher::IsReportProcess()
{
    const char* path = std::getenv(kReportVariable);
    return path && *path;
}

int CrashCatcher::RunReportProcess()
{
    const std::string path = detail::Environment(kReportVariable);
    if (detail::Environment("QUORVALE_HEADLESS") == "1") plat::SetHeadless(true);
    mProductName = detail::Environment("QUORVALE_CRASH_PRODUCT");
    mProductVersion = detail::Environment("QUORVALE_CRASH_VERSION");
    mUploadHost = detail::Environment("QUORVALE_CRASH_HOST");
    mHasApplication = detail::Environment("QUORVALE_CRASH_APP") == "1";
    // Only "0" turns submitting off, so an unset variable allows it; the application flag above
    // works the other way and needs "1".
    mAllowSubmit = detail::Environment("QUORVALE_CRASH_SUBMIT") != "0";
    mReportParams.clear();
    const std::string params = detail::Environment("QUORVALE_CRASH_PARAMS");
    for (size_t start = 0; start < params.size();) {
        size_t end = params.find(';', start);
        if (end == std::string::npos) end = params.size();
        const std::string entry = params.substr(start, end - start);
        const size_t equals = entry.find('=');
        // Names and values are hex, so a ';' or '=' inside them cannot be taken for a separator.
        // An entry without '=' is skipped.
        if (equals != std::string::npos)
            mReportParams[detail::FromHex(entry.substr(0, equals))] =
                detail::FromHex(entry.substr(equals + 1));
        start = end + 1;
    }

    // The file holds the report and one more CR LF.
    std::string report;
    if (!plat::ReadWholeFile(plat::ProgramPath(path), report)) return 1;
    if (report.size() >= 2 && report.compare(report.size() - 2, 2, "\r\n") == 0)
        report.resize(report.size() - 2);
    // The crashing process wrote the stack's function names as the linker knows them; the file,
    // the clipboard and the window get their readable form.
    std::string demangled = report;
    DemangleSymbols(demangled);
    // The file is rewritten only when a name changed, with the CR LF removed above put back. A
    // failed write is ignored, as the windows work from the copy in memory.
    if (demangled != report) {
        report = demangled;
        (void)plat::WriteFileAtomic(plat::ProgramPath(path), report + "\r\n");
    }

    // The title comes back from the report's logical address.
    std::string title = "Exception at 0000:00000000";
    const size_t at = report.find("Logical Address: ");
    if (at != std::string::npos) {
        const size_t end = report.find("\r\n", at);
        // 17 is the length of "Logical Address: ", so a line ending in 0001:00002345 gives
        // "Exception at 0001:00002345".
        title = "Exception at " +
                report.substr(at + 17, end == std::string::npos ? std::string::npos : end - at - 17);
    }

    if (mHasApplication) plat::SetClipboardText(plat::Cp1251ToUtf8(report));
    // With a null buffer realpath allocates the result, which is freed below; when it fails, the
    // path is kept as it was given.
    char* full = realpath(plat::NativePath(plat::ProgramPath(path)).c_str(), nullptr);
    mReportPath = full ? plat::ProgramPath(full) : plat::ProgramPath(path);
    std::free(full);

    // Headless runs (tests) may script what the user does in the windows.
    mWindowSteps.clear();
    std::string steps;
    const std::string stepsFile = detail::Environment(kStepsVariable);
    if (!stepsFile.empty() && plat::ReadWholeFile(plat::ProgramPath(stepsFile), steps)) {
        for (const std::string& line : detail::SplitLines(steps))
            if (!line.empty() && line[0] != '#') mWindowSteps.push_back(line);
    }

    // Addresses are resolved in a copy: the result reaches the window and the upload through
    // mErrorText, but not the file or the clipboard.
    std::string shown = report;
    ResolveMapFileAddressesInFolder(shown, "");
    ShowErrorWindow(title, shown);
    JoinSubmit();
    return 0;
}

// Blocks until the user or the steps end the windows. The text is stored first because the windows
// and BuildReportRequest read it from the catcher.
void CrashCatcher::ShowErrorWindow(const std::string& title, const std::string& text)
{
    mErrorTitle = title;
    mErrorText = text;
    CrashWindows windows(*this);
    windows.ShowErrorWindow();
    windows.Run(mWindowSteps);
    JoinSubmit();
}

// The dots start over every ten ticks: 9 gives nine dots, 10 gives none, 23 gives three.
std::string CrashCatcher::ProgressText(int ticks)
{
    std::string text = "Please Wait";
    for (int i = 0; i < ticks % 10; ++i)
        text += " .";
    return text;
}

void CrashCatcher::StartSubmit()
{
    // Assigning to a thread that is still joinable would terminate the process, so an earlier
    // upload is waited for first.
    JoinSubmit();
    mSubmitThread = std::thread([this] {
        plat::CrashThreadGuard crashGuard;
        SubmitReportThread();
    });
}

void CrashCatcher::JoinSubmit()
{
    // After a join the thread is no longer joinable, so repeated calls, or one with no upload
    // started, do nothing.
    if (mSubmitThread.joinable()) mSubmitThread.join();
}

std::string CrashCatcher::BuildReportRequest() const
{
    const std::string boundary = detail::kReportBoundary;
    std::string body;
    auto part = [&](const std::string& name, const std::string& value) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n";
        body += "\r\n";
        body += value + "\r\n";
    };
    for (const auto& entry : mReportParams)
        part(entry.first, entry.second);
    part("prod", mProductName);
    part("version", mProductVersion);
    part("usertext", mUserText);
    part("errortitle", mErrorTitle);
    part("errortext", mErrorText);
    // The last boundary carries two more dashes, which mark the end of the form.
    body += "--" + boundary + "--\r\n";

    // The body is built before the headers because Content-Length needs its final size in bytes.
    return "POST /deluxe_error.php HTTP/1.1\r\n"
           "Content-Type: multipart/form-data; boundary=" +
           boundary +
           "\r\n"
           "User-Agent: Mozilla/4.0 (compatible; quorvale)\r\n"
           "Host: " +
           mUploadHost + "\r\n" + "Content-Length: " + std::to_string(body.size()) + "\r\n" +
           "Connection: close\r\n" + "\r\n" + body;
}

void CrashCatcher::SubmitReportThread()
{
    // No result is returned here; the progress window learns the outcome by polling mTransfer.
    mTransfer.SendRequest(mUploadHost, BuildReportRequest());
}

} // namespace Kit
