// The crash catcher: a fault anywhere in the process becomes "crash.txt" and a report process
// that shows the "Fatal Error!" window and can upload the report; also the map-file resolver.
#pragma once

#include "platform/sys/CrashHooks.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Kit {

class AppBase;
class HTTPTransfer;

class CrashCatcher
{
public:
    // The environment variable that puts a program on the framework into report mode; it holds
    // the report's path.
    static constexpr const char* kReportVariable = "QUORVALE_CRASH_REPORT";
    // The environment variable naming a file of steps for the report process's windows.
    static constexpr const char* kStepsVariable = "QUORVALE_REPORT_STEPS";

    explicit CrashCatcher(HTTPTransfer& transfer);
    // Puts the previous fault handling back when this object installed the hooks.
    ~CrashCatcher();
    CrashCatcher(const CrashCatcher&) = delete;
    CrashCatcher& operator=(const CrashCatcher&) = delete;

    // ----- catching -----
    // Installs the hooks (one catcher per process). False when they could not be installed.
    bool Install();
    void Uninstall();
    // The application whose lines go into reports (null: none). Takes what the report needs of
    // it now, while no fault is being handled, and prepares the report process's environment.
    void SetApplication(AppBase* app);
    AppBase* GetApplication() const { return mApp; }
    // Takes the application's values again (after the settings were read, or a value changed).
    void RefreshApplicationInfo();
    // When off, the report is written but no report process (and so no window) follows.
    void SetShowErrorWindow(bool show) { mShowErrorWindow = show; }
    bool GetShowErrorWindow() const { return mShowErrorWindow; }

    // What a fault does: report, "crash.txt", then the report process. Async-signal-safe.
    void HandleFault(const plat::FaultDescription& fault);
    // Builds the report of a fault into memory this object reserved; allocates nothing and takes
    // no lock. The text stays valid until the next report.
    std::string_view BuildCrashReport(const plat::FaultDescription& fault);
    // "Exception at %04X:%08X" of the last report.
    const char* GetErrorTitle() const { return mTitle; }
    // Writes the report and one more CR LF into "crash.txt" in the current folder, else in the
    // per-user data folder; else the report goes to stderr. A "crash.txt" that is a symbolic link
    // or anything but a regular file counts as one that cannot be written there, and is left as it
    // is. Returns the path written, or null.
    // Async-signal-safe.
    const char* WriteCrashFile(std::string_view report);
    // The version lines (system; with an application also the media library's).
    std::string_view GetSystemInfoText();

    // The mapped file holding the address: its path into the buffer, the 1-based index of that
    // file's mapping among its mappings, and the offset into that mapping. False when no mapped
    // file holds it (empty path, zeros). Async-signal-safe.
    static bool GetLogicalAddress(const plat::MappedRegion* regions, int regionCount, uintptr_t address,
                                  char* module, size_t moduleLength, uint32_t& section, uint64_t& offset);
    // The part after the last '\' or '/'.
    static const char* GetFileNamePart(const char* path);
    // The application lines of a report: product, version, time since the start tick, screen
    // mode and main thread id, each line ending with CR LF. Written into the buffer; returns the
    // length. Async-signal-safe.
    static size_t FormatApplicationLines(char* out, size_t size, const char* product, const char* version,
                                         uint32_t startTick, uint32_t now, bool windowed,
                                         uint64_t mainThreadId);

    // ----- map files -----
    // Replaces every logical address ("SSSS:OOOOOOOO") that the map's symbols cover by the
    // symbol's name, its distance and, where known, the source line.
    static void ResolveMapFileAddresses(std::string& text, const std::string& mapFile);
    // The same with the first "*.map" file (by name) of the folder; false when there is none.
    static bool ResolveMapFileAddressesInFolder(std::string& text, const std::string& folder);
    // Replaces the mangled function names of the stack lines ("_Z...+0x...") by their readable
    // form; names the demangler cannot read stay as they are. The report process does this, since
    // the crashing process may not.
    static void DemangleSymbols(std::string& text);
    // Hex digits into an unsigned 32-bit value; an empty text is 0; any other character fails.
    static bool ParseHex(std::string_view text, uint32_t& value);

    // ----- the report process -----
    // Whether this process was started to show a report.
    static bool IsReportProcess();
    // Shows the report named by the environment and returns the process's exit code.
    int RunReportProcess();

    // ----- crash windows and upload -----
    // "Fatal Error!" with the report (CrashWindows); returns when the user is done.
    void ShowErrorWindow(const std::string& title, const std::string& text);
    // Builds the request and hands it to the transfer (runs on its own thread).
    void SubmitReportThread();
    // The whole POST of the report: request line, headers and the multipart body.
    std::string BuildReportRequest() const;
    // "Please Wait" and (ticks mod 10) times " .".
    static std::string ProgressText(int ticks);
    // Steps the report process's windows take before the user (one a line, see CrashWindows).
    std::vector<std::string> mWindowSteps;

    // What the windows and the upload use.
    bool mAllowSubmit = true;
    std::string mUploadHost;
    bool mHasApplication = false;
    std::string mProductName;
    std::string mProductVersion;
    std::map<std::string, std::string> mReportParams;
    std::string mErrorTitle;
    std::string mErrorText;
    std::string mUserText;
    // The report file's path, shown when the window cannot hold the whole report.
    std::string mReportPath;

private:
    friend class CrashWindows;

    void CaptureApplication();
    void PrepareReportEnvironment();
    void StartReportProcess(const char* reportPath);
    void StartSubmit();
    void JoinSubmit();

    HTTPTransfer& mTransfer;
    AppBase* mApp = nullptr;
    bool mInstalled = false;
    bool mShowErrorWindow = true;
    std::thread mSubmitThread;

    // Taken from the application in normal code, read by the fault handler.
    char mCapturedProduct[256] = {};
    char mCapturedVersion[256] = {};
    uint32_t mCapturedStartTick = 0;
    uint64_t mCapturedMainThread = 0;
    bool mCapturedApplication = false;
    char mDataFolder[4096] = {};

    // Memory the fault handler writes into, reserved beforehand.
    std::vector<char> mReport;
    size_t mReportLength = 0;
    char mTitle[64] = {};
    char mSystemInfo[1024] = {};
    char mCrashFilePath[4200] = {};
    char mReportVariable[4300] = {};
    std::vector<std::string> mEnvironmentEntries;
    std::vector<char*> mEnvironment;
};

// The program's one crash catcher.
CrashCatcher& GetCrashCatcher();

} // namespace Kit
