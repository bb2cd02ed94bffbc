// The report process, the crash windows ("Fatal Error!", "Error Details", "Submitting Report")
// and the report upload.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/CrashCatcher.h"
#include "duzeze/appframework/app/CrashWindowHost.h"
#include "duzeze/appframework/app/HTTPTransfer.h"
#include "duzeze/appframework/app/ProgramGlobals.h"
#include "duzeze/appframework/core/Common.h"

#include "platform/ddraw/Presenter.h"
#include "platform/gdi/SystemFont.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "platform/sys/Headless.h"
#include "platform/sys/TextCodec.h"
#include "platform/win/Clipboard.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Kit {
namespace detail {

constexpr const char* kReportBoundary = "---------------------------7d3e1f30eec";
constexpr int kErrorWindowLines = 40;
// The progress window's "Abort" button, in client coordinates.
constexpr int kAbortX = 72, kAbortY = 36, kAbortWidth = 96, kAbortHeight = 22;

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

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// CR LF (and lone LF) line ends as the boxes show them.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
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

// The platform's boxes and a window of the window layer for the progress.
class PlatformCrashWindowHost : public CrashWindowHost, public plat::WindowListener
{
public:
    int AskButtons(const std::string& caption, const std::string& text, bool errorIcon,
                   const std::vector<std::string>& buttons) override
    {
        return plat::ShowChoiceBox(caption, plat::Cp1251ToUtf8(text), errorIcon ? plat::MB_ICONERROR : 0,
                                   buttons);
    }
    bool AskRetry(const std::string& caption, const std::string& text) override
    {
        return plat::ShowMessageBox(caption, plat::Cp1251ToUtf8(text),
                                    plat::MB_RETRYCANCEL | plat::MB_ICONERROR,
                                    mWindow.get()) == plat::IDRETRY;
    }
    void OpenProgress(const std::string& title, int width, int height) override
    {
        mWindow = plat::CreateWindow();
        mAbortAsked = false;
        if (!mWindow->Create(title, width, height, true, 64, 64)) {
            mWindow.reset();
            return;
        }
        mWidth = width;
        mHeight = height;
        mPixels.assign(size_t(width) * size_t(height), 0);
        mPresenter = plat::CreatePresenter();
        if (mPresenter && !mPresenter->Init(mWindow.get(), width, height, true)) mPresenter.reset();
        // Tahoma 10 point bold for the text, 8 point for the button, at 96 dots per inch.
        mTextFont = plat::GetFontEngine().CreateFont({"Tahoma", plat::MulDiv(10, 96, 72), true});
        mButtonFont = plat::GetFontEngine().CreateFont({"Tahoma", plat::MulDiv(8, 96, 72), false});
        mWindow->Show(true);
        Draw();
    }
    void SetProgressText(const std::string& text) override
    {
        mText = text;
        Draw();
    }
    bool PumpProgress() override
    {
        if (mWindow) mWindow->PumpMessages(*this);
        const bool abort = mAbortAsked;
        mAbortAsked = false;
        return !abort;
    }
    void CloseProgress() override
    {
        if (mPresenter) mPresenter->Shutdown();
        mPresenter.reset();
        if (mWindow) mWindow->Destroy();
        mWindow.reset();
    }
    uint32_t Now() override { return plat::TickCount(); }
    void Sleep(uint32_t ms) override { plat::SleepMs(ms); }

    intptr_t OnWindowMessage(plat::Window& window, const plat::WindowMessage& message) override
    {
        if (message.message == plat::WM_CLOSE) {
            mAbortAsked = true;
            return 0;
        }
        if (message.message == plat::WM_LBUTTONUP) {
            const int x = int16_t(uint32_t(message.lParam) & 0xFFFF);
            const int y = int16_t(uint32_t(message.lParam) >> 16);
            if (x >= kAbortX && x < kAbortX + kAbortWidth && y >= kAbortY && y < kAbortY + kAbortHeight)
                mAbortAsked = true;
        }
        return window.DefaultProc(message);
    }

private:
    void Fill(int x, int y, int width, int height, uint32_t rgb)
    {
        for (int row = std::max(y, 0); row < std::min(y + height, mHeight); ++row)
            for (int column = std::max(x, 0); column < std::min(x + width, mWidth); ++column)
                mPixels[size_t(row) * size_t(mWidth) + size_t(column)] = 0xFF000000u | rgb;
    }

    // The window's face: the text at (24, 10) and the "Abort" button, through the system fonts.
    void Draw()
    {
        if (!mWindow || mPixels.empty()) return;
        const plat::ClipBox all{0, 0, mWidth, mHeight};
        Fill(0, 0, mWidth, mHeight, 0xF0F0F0);
        if (mTextFont)
            mTextFont->DrawText(mPixels.data(), mWidth, mHeight, mWidth, 24, 10, ToWide(mText), 0, all);
        Fill(kAbortX, kAbortY, kAbortWidth, kAbortHeight, 0x7A7A7A);
        Fill(kAbortX + 1, kAbortY + 1, kAbortWidth - 2, kAbortHeight - 2, 0xE1E1E1);
        if (mButtonFont) {
            const std::wstring label = L"Abort";
            const int x = kAbortX + (kAbortWidth - mButtonFont->MeasureText(label)) / 2;
            const int y = kAbortY + (kAbortHeight - mButtonFont->GetMetrics().height) / 2;
            const plat::ClipBox button{kAbortX + 1, kAbortY + 1, kAbortX + kAbortWidth - 1,
                                       kAbortY + kAbortHeight - 1};
            mButtonFont->DrawText(mPixels.data(), mWidth, mHeight, mWidth, x, y, label, 0, button);
        }
        if (mPresenter) {
            plat::PresentFrame frame;
            frame.pixels = reinterpret_cast<const uint8_t*>(mPixels.data());
            frame.width = mWidth;
            frame.height = mHeight;
            frame.pitch = mWidth * 4;
            frame.dirtyWidth = mWidth;
            frame.dirtyHeight = mHeight;
            mPresenter->Present(frame);
        }
    }

    std::unique_ptr<plat::Window> mWindow;
    std::unique_ptr<plat::Presenter> mPresenter;
    std::unique_ptr<plat::SystemFont> mTextFont;
    std::unique_ptr<plat::SystemFont> mButtonFont;
    std::vector<uint32_t> mPixels;
    int mWidth = 0;
    int mHeight = 0;
    std::string mText;
    bool mAbortAsked = false;
};

} // namespace detail

CrashWindowHost& CrashCatcher::Host()
{
    if (mWindowHost) return *mWindowHost;
    if (!mPlatformHost) mPlatformHost = std::make_unique<detail::PlatformCrashWindowHost>();
    return *mPlatformHost;
}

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
    mAllowSubmit = detail::Environment("QUORVALE_CRASH_SUBMIT") != "0";
    mReportParams.clear();
    const std::string params = detail::Environment("QUORVALE_CRASH_PARAMS");
    for (size_t start = 0; start < params.size();) {
        size_t end = params.find(';', start);
        if (end == std::string::npos) end = params.size();
        const std::string entry = params.substr(start, end - start);
        const size_t equals = entry.find('=');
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
    if (demangled != report) {
        report = demangled;
        (void)plat::WriteFileAtomic(plat::ProgramPath(path), report + "\r\n");
    }

    // The title comes back from the report's logical address.
    std::string title = "Exception at 0000:00000000";
    const size_t at = report.find("Logical Address: ");
    if (at != std::string::npos) {
        const size_t end = report.find("\r\n", at);
        title = "Exception at " +
                report.substr(at + 17, end == std::string::npos ? std::string::npos : end - at - 17);
    }

    if (mHasApplication) plat::SetClipboardText(plat::Cp1251ToUtf8(report));
    char* full = realpath(plat::NativePath(plat::ProgramPath(path)).c_str(), nullptr);
    mReportPath = full ? plat::ProgramPath(full) : plat::ProgramPath(path);
    std::free(full);

    std::string shown = report;
    ResolveMapFileAddressesInFolder(shown, "");
    ShowErrorWindow(title, shown);
    JoinSubmit();
    return 0;
}

void CrashCatcher::ShowErrorWindow(const std::string& title, const std::string& text)
{
    mErrorTitle = title;
    mErrorText = text;
    mWindowDone = false;

    const std::vector<std::string> lines = detail::SplitLines(text);
    std::string boxText = ToNarrow(gCrashHeading) + "\n\n";
    for (size_t i = 0; i < lines.size() && i < size_t(detail::kErrorWindowLines); ++i)
        boxText += lines[i] + "\n";
    if (lines.size() > size_t(detail::kErrorWindowLines)) boxText += "...\n" + mReportPath + "\n";

    // A box cannot show a disabled button, so "Send Report" is left out when it could not work.
    std::vector<std::string> buttons;
    const bool offerSend = mAllowSubmit && !mUploadHost.empty() && mHasApplication;
    if (offerSend) buttons.push_back("Send Report");
    buttons.push_back("Close Now");
    const int answer = Host().AskButtons("Fatal Error!", boxText, true, buttons);
    if (offerSend && answer == 0) ShowSubmitInfoWindow();
    mWindowDone = true;
}

void CrashCatcher::ShowSubmitInfoWindow()
{
    // A box takes no typed text: the user's description stays empty.
    const int answer = Host().AskButtons("Error Details", ToNarrow(gCrashPleaseHelpText), false,
                                         std::vector<std::string>{"Continue", "Abort"});
    if (answer != 0) return;
    mUserText.clear();
    StartSubmit();
    ShowProgressWindow();
}

std::string CrashCatcher::ProgressText(int ticks)
{
    std::string text = "Please Wait";
    for (int i = 0; i < ticks % 10; ++i)
        text += " .";
    return text;
}

void CrashCatcher::ShowProgressWindow()
{
    CrashWindowHost& host = Host();
    mProgressTicks = 0;
    host.OpenProgress("Submitting Report", 240, 64);
    host.SetProgressText(ProgressText(0));
    uint32_t nextTick = host.Now() + 1000;
    bool done = false;
    while (!done) {
        if (!host.PumpProgress()) mTransfer.Abort();
        if (int32_t(host.Now() - nextTick) >= 0) {
            nextTick += 1000;
            host.SetProgressText(ProgressText(++mProgressTicks));
        }
        switch (mTransfer.GetResultCode()) {
        case TRANSFER_IDLE:
        case TRANSFER_IN_PROGRESS:
            break;
        case TRANSFER_DONE:
        case TRANSFER_ABORTED:
            done = true;
            break;
        default:
            JoinSubmit();
            mTransfer.Reset();
            if (host.AskRetry("Connection Failed", ToNarrow(gCrashConnectFailedText)))
                StartSubmit();
            else
                done = true;
            break;
        }
        if (!done) host.Sleep(20);
    }
    host.CloseProgress();
    JoinSubmit();
}

void CrashCatcher::StartSubmit()
{
    JoinSubmit();
    mSubmitThread = std::thread([this] {
        plat::CrashThreadGuard crashGuard;
        SubmitReportThread();
    });
}

void CrashCatcher::JoinSubmit()
{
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
    body += "--" + boundary + "--\r\n";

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
    mTransfer.SendRequest(mUploadHost, BuildReportRequest());
}

} // namespace Kit
