// The crash catcher's windows, built of the framework's widgets.
#include "duzeze/appframework/app/CrashWindows.h"

#include "duzeze/appframework/app/CrashCatcher.h"
#include "duzeze/appframework/app/HTTPTransfer.h"
#include "duzeze/appframework/app/ProgramGlobals.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/display/SysFont.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/MultiLineEditWidget.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include "platform/ddraw/Presenter.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Excerpt.h"
#include "platform/sys/Headless.h"
#include "platform/sys/TextCodec.h"
#include "platform/win/Clipboard.h"
#include "platform/win/KeyChord.h"
#include "platform/win/NullWindow.h"
#include "platform/win/WindowMessage.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace Kit {
namespace detail {

// The window face (the system's button face) and the disabled label.
const Color kFace(212, 212, 212);
const Color kGrayText(128, 128, 128);

// Fills the window with its face colour; the lowest widget of every window.
class CrashFaceWidget : public Widget
{
public:
    void OnDraw(Graphics* g) override
    {
        g->SetColor(kFace);
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

// A read-only block of text on the face, wrapped at blanks to its width. Texts are drawn as they
// are (no colour tags, no inline pictures).
class CrashTextWidget : public Widget
{
public:
    CrashTextWidget(std::wstring text, Font* font) : mText(std::move(text)), mFont(font) {}

    void SetText(const std::wstring& text)
    {
        mText = text;
        mLines.clear();
        Invalidate();
    }

    void OnDraw(Graphics* g) override
    {
        Layout();
        g->SetColor(kFace);
        g->FillRect(0, 0, mWidth, mHeight);
        const int32_t spacing = std::max(1, mFont->GetLineSpacing());
        Graphics text(*g);
        text.ClipRect(0, 0, mWidth, mHeight);
        text.SetFont(mFont);
        text.SetColor(Color::Black);
        int32_t baseline = mFont->GetAscent();
        for (size_t i = 0; i < mLines.size() && baseline - mFont->GetAscent() < mHeight; ++i) {
            text.DrawString(mLines[i], 0, baseline);
            baseline += spacing;
        }
    }

private:
    // The lines of the text at the widget's width: CR LF and LF end a line; a line too wide
    // breaks at its last blank that fits (or, with none, before the first character that does not).
    void Layout()
    {
        if (!mLines.empty() || mText.empty()) return;
        const int32_t width = std::max(1, mWidth);
        size_t start = 0;
        while (start <= mText.size()) {
            size_t end = mText.find(L'\n', start);
            if (end == std::wstring::npos) end = mText.size();
            std::wstring line = mText.substr(start, end - start);
            if (!line.empty() && line.back() == L'\r') line.pop_back();
            while (mFont->MeasureString(line) > width) {
                size_t fit = 1;
                while (fit < line.size() && mFont->MeasureString(line.substr(0, fit + 1)) <= width)
                    ++fit;
                const size_t blank = line.rfind(L' ', fit);
                const size_t cut = blank != std::wstring::npos && blank > 0 ? blank : fit;
                mLines.push_back(line.substr(0, cut));
                line.erase(0, cut);
                while (!line.empty() && line.front() == L' ')
                    line.erase(0, 1);
            }
            mLines.push_back(line);
            if (end == mText.size()) break;
            start = end + 1;
        }
    }

    std::wstring mText;
    Font* mFont;
    std::vector<std::wstring> mLines;
};

} // namespace detail

CrashWindows::CrashWindows(CrashCatcher& catcher)
    : mCatcher(catcher), mWindow(plat::CreateWindow()), mScreen(std::make_unique<MemoryImage>()),
      mManager(std::make_unique<WidgetManager>(this))
{
    // A font of p points at 96 dots per inch is MulDiv(p, 96, 72) pixels high.
    mSmallFont = std::make_unique<SysFont>("Tahoma", 8, false);
    mBoldFont = std::make_unique<SysFont>("Tahoma", 10, true);
    mArialBold = std::make_unique<SysFont>("Arial", 9, true);
    mCourier = std::make_unique<SysFont>("Courier New", 8, false);
}

CrashWindows::~CrashWindows()
{
    ClearWidgets();
    if (mPresenter) mPresenter->Shutdown();
    if (mWindow && mWindow->IsCreated()) mWindow->Destroy();
}

void CrashWindows::ClearWidgets()
{
    mManager->RemoveAllChildren();
    mWidgets.clear();
    mDetails = nullptr;
    mReport = nullptr;
    mProgressLabel = nullptr;
}

void CrashWindows::OpenWindow(Shown shown, const std::string& title, int width, int height, int x, int y)
{
    ClearWidgets();
    ++mOpenCount;
    mShown = shown;
    mTitle = title;
    if (mPresenter) mPresenter->Shutdown();
    mPresenter.reset();
    if (mWindow->IsCreated()) mWindow->Destroy();
    if (mWindow->Create(title, width, height, true, x, y)) {
        mPresenter = plat::CreatePresenter();
        if (mPresenter && !mPresenter->Init(mWindow.get(), width, height, true)) mPresenter.reset();
        mWindow->Show(true);
    }
    mScreen->CreateBlank(width, height);
    mManager->SetDrawAndWindowRects(Rect(0, 0, width, height), Rect(0, 0, width, height));
    auto face = std::make_unique<detail::CrashFaceWidget>();
    face->SetBounds(0, 0, width, height);
    mManager->AddChild(face.get());
    mWidgets.push_back(std::move(face));
}

Widget* CrashWindows::AddText(const std::wstring& text, SysFont& font, int x, int y, int width, int height)
{
    auto widget = std::make_unique<detail::CrashTextWidget>(text, &font);
    widget->SetBounds(x, y, width, height);
    mManager->AddChild(widget.get());
    mWidgets.push_back(std::move(widget));
    return mWidgets.back().get();
}

MultiLineEditWidget* CrashWindows::AddBox(const std::string& id, const std::wstring& text, SysFont& font,
                                          bool readOnly)
{
    // Both boxes of the windows lie at the same place: 384 by 168 at (8, 92), framed, with a
    // scroll bar.
    auto box = std::make_unique<MultiLineEditWidget>(id, nullptr);
    box->SetFont(&font);
    box->mReadOnly = readOnly;
    box->SetBounds(8, 92, 384, 168);
    box->SetText(text);
    MultiLineEditWidget* raw = box.get();
    mManager->AddChild(raw);
    mWidgets.push_back(std::move(box));
    return raw;
}

ButtonWidget* CrashWindows::AddButton(const std::string& id, const std::string& label, SysFont& font, int x,
                                      int y, int width, int height, bool enabled)
{
    auto button = std::make_unique<ButtonWidget>(id, this);
    button->mLabel = ToWide(label);
    button->SetFont(&font);
    button->SetBounds(x, y, width, height);
    if (!enabled) {
        // A disabled button takes no clicks and shows its label grey.
        button->SetInactive(true);
        button->SetColourEntry(0, detail::kGrayText);
        button->SetColourEntry(1, detail::kGrayText);
    }
    ButtonWidget* raw = button.get();
    mManager->AddChild(raw);
    mWidgets.push_back(std::move(button));
    return raw;
}

ButtonWidget* CrashWindows::FindButton(const std::string& label) const
{
    const std::wstring wide = ToWide(label);
    for (const auto& widget : mWidgets)
        if (auto* button = dynamic_cast<ButtonWidget*>(widget.get()); button && button->mLabel == wide) return button;
    return nullptr;
}

void CrashWindows::Describe(const std::string& text)
{
    // Where no window can be opened the text is all there is, and the windows end.
    const bool noWindow = !mWindow->IsCreated();
    if (noWindow) mDone = true;
    if (!plat::IsHeadless() && !noWindow) return;
    std::string line = "[" + mTitle + "] " + text + "\n";
    for (const auto& widget : mWidgets)
        if (auto* button = dynamic_cast<ButtonWidget*>(widget.get())) {
            line += '[';
            line += ToNarrow(button->mLabel);
            line += button->mDisabled ? " (disabled)] " : "] ";
        }
    line += "\n";
    const std::string utf8 = plat::Cp1251ToUtf8(line);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

void CrashWindows::ShowErrorWindow()
{
    OpenWindow(Shown::Error, "Fatal Error!", 400, 300, 64, 64);
    AddText(gCrashHeading, *mArialBold, 8, 8, 384, 84);
    mReport = AddBox(kReportId, ToWide(mCatcher.mErrorText), *mCourier, true);
    // "Send Report" (offered only while submitting is allowed and a report server is set: nothing
    // is sent anywhere else) and "Close Now" share the row: each of n buttons is (384 - 8(n - 1)) / n
    // wide. Sending needs the application's values.
    const bool offerSend = mCatcher.mAllowSubmit && !mCatcher.mUploadHost.empty();
    const bool canSend = mCatcher.mHasApplication;
    const int count = offerSend ? 2 : 1;
    const int width = (384 - 8 * (count - 1)) / count;
    int x = 8;
    if (offerSend) {
        AddButton(kSendId, "Send Report", *mArialBold, x, 268, width, 24, canSend);
        x += width + 8;
    }
    AddButton(kCloseId, "Close Now", *mArialBold, x, 268, width, 24, true);
    mManager->SetFocusWidget(mReport);
    mManager->InvalidateTree();
    std::string shown = ToNarrow(gCrashHeading) + "\n\n" + mCatcher.mErrorText;
    if (!mCatcher.mReportPath.empty()) shown += "\n" + mCatcher.mReportPath;
    Describe(shown);
}

void CrashWindows::ShowSubmitInfoWindow()
{
    OpenWindow(Shown::Details, "Error Details", 400, 300, 80, 80);
    AddText(gCrashPleaseHelpText, *mArialBold, 8, 8, 384, 84);
    mDetails = AddBox(kDetailsId, L"", *mSmallFont, false);
    // The description is sent with CR LF line ends: each counts two of its characters, so that
    // what the box holds is what is sent.
    mDetails->mMaxChars = kMaxUserText;
    mDetails->mLineEndLength = 2;
    AddButton(kContinueId, "Continue", *mArialBold, 8, 268, 188, 24, mCatcher.mHasApplication);
    AddButton(kAbortId, "Abort", *mArialBold, 204, 268, 188, 24, true);
    mManager->SetFocusWidget(mDetails);
    mManager->InvalidateTree();
    Describe(ToNarrow(gCrashPleaseHelpText));
}

void CrashWindows::ShowProgressWindow()
{
    mProgressTicks = 0;
    OpenWindow(Shown::Progress, "Submitting Report", 240, 64, 64, 64);
    mProgressText = CrashCatcher::ProgressText(mProgressTicks);
    mProgressLabel = AddText(ToWide(mProgressText), *mBoldFont, 24, 10, 224, 24);
    AddButton(kAbortId, "Abort", *mSmallFont, 72, 36, 96, 22, true);
    mManager->InvalidateTree();
    const uint32_t now = plat::TickCount();
    mNextPoll = now + 20;
    mNextTick = now + 1000;
    Describe(mProgressText);
}

const std::wstring& CrashWindows::FailureText(int result)
{
    switch (result) {
    case TRANSFER_NOT_FOUND:
    case TRANSFER_BAD_STATUS:
        return gCrashRefusedText;
    case TRANSFER_TIMED_OUT:
        return gCrashNoAnswerText;
    case TRANSFER_ANSWER_TOO_LONG:
        return gCrashBadAnswerText;
    case TRANSFER_TOO_SLOW:
        return gCrashTooSlowText;
    default:
        return gCrashConnectFailedText;
    }
}

void CrashWindows::ShowFailedWindow(int result)
{
    mFailureText = FailureText(result);
    OpenWindow(Shown::Failed, "Connection Failed", 300, 100, 96, 96);
    AddText(mFailureText, *mArialBold, 8, 8, 284, 50);
    AddButton(kRetryId, "Retry", *mArialBold, 8, 68, 138, 24, true);
    AddButton(kCancelId, "Cancel", *mArialBold, 154, 68, 138, 24, true);
    mManager->InvalidateTree();
    Describe(ToNarrow(mFailureText));
}

void CrashWindows::StartUpload()
{
    // The result of an earlier upload must not end this one before its thread has handed the
    // request over: until then the transfer reads as idle, which the progress window waits on.
    mCatcher.JoinSubmit();
    mCatcher.mTransfer.Reset();
    mCatcher.StartSubmit();
}

void CrashWindows::AbortUpload()
{
    // The upload thread only hands the request over; once it has, the abort cannot be undone by
    // the start of the transfer.
    mCatcher.JoinSubmit();
    mCatcher.mTransfer.Abort();
}

void CrashWindows::OnButtonClicked(ButtonWidget* button)
{
    // Acted on after the message that made it: the button must outlive its own click.
    mClicked = button->mName;
}

void CrashWindows::HandleClick(const std::string& id)
{
    switch (mShown) {
    case Shown::Error:
        if (id == kSendId)
            ShowSubmitInfoWindow();
        else if (id == kCloseId)
            mDone = true;
        break;
    case Shown::Details:
        if (id == kContinueId) {
            // The box's lines end in CR LF in the report, as typed text does in a form.
            const std::string text = ToNarrow(mDetails->GetText(L"\r\n"));
            // A text set in the box beyond its maximum is cut, never between CR and LF.
            size_t kept = std::min(text.size(), size_t(kMaxUserText));
            if (kept < text.size() && kept > 0 && text[kept - 1] == '\r' && text[kept] == '\n')
                --kept;
            mCatcher.mUserText = text.substr(0, kept);
            ShowProgressWindow();
            StartUpload();
        } else if (id == kAbortId) {
            mDone = true;
        }
        break;
    case Shown::Progress:
        if (id == kAbortId) AbortUpload();
        break;
    case Shown::Failed:
        if (id == kRetryId) {
            // The progress window comes back with its count of seconds.
            const int ticks = mProgressTicks;
            ShowProgressWindow();
            mProgressTicks = ticks;
            StartUpload();
        } else if (id == kCancelId) {
            mDone = true;
        }
        break;
    case Shown::None:
        break;
    }
}

void CrashWindows::PollTransfer()
{
    const int result = mCatcher.mTransfer.GetResultCode();
    switch (result) {
    case TRANSFER_IDLE:
    case TRANSFER_IN_PROGRESS:
        break;
    case TRANSFER_DONE:
    case TRANSFER_ABORTED:
        mDone = true;
        break;
    default:
        // A failure: the transfer goes back to idle and the user decides.
        mCatcher.JoinSubmit();
        mCatcher.mTransfer.Reset();
        ShowFailedWindow(result);
        break;
    }
}

intptr_t CrashWindows::OnWindowMessage(plat::Window& window, const plat::WindowMessage& message)
{
    const int x = plat::LowSigned(uint32_t(message.lParam));
    const int y = plat::HighSigned(uint32_t(message.lParam));
    switch (message.message) {
    case plat::WM_CLOSE:
        if (mShown == Shown::Progress)
            AbortUpload();
        else
            mDone = true;
        return 0;
    case plat::WM_KEYDOWN:
    case plat::WM_SYSKEYDOWN:
        mManager->OnKeyDown(int(message.wParam));
        break;
    case plat::WM_KEYUP:
    case plat::WM_SYSKEYUP:
        mManager->OnKeyUp(int(message.wParam));
        break;
    case plat::WM_CHAR:
        mManager->OnKeyChar(wchar_t(message.wParam & 0xFFFF));
        break;
    case plat::WM_MOUSEWHEEL:
        mManager->OnMouseWheel(int(int8_t(plat::HighSigned(message.wParam) / plat::WHEEL_DELTA)));
        break;
    case plat::WM_MOUSEMOVE:
        mManager->OnMouseMove(x, y);
        break;
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
        mManager->OnMouseMove(x, y);
        mWindow->SetCapture(true);
        mManager->OnMouseDown(x, y, message.message == plat::WM_LBUTTONDOWN ? 1 : 2);
        break;
    case plat::WM_LBUTTONUP:
        mManager->OnMouseMove(x, y);
        mWindow->SetCapture(false);
        mManager->OnMouseUp(x, y, 1);
        break;
    default:
        break;
    }
    return window.DefaultProc(message);
}

bool CrashWindows::Step()
{
    if (mDone) return false;
    if (mWindow->IsCreated()) mWindow->PumpMessages(*this);
    if (!mClicked.empty()) HandleClick(std::exchange(mClicked, std::string()));
    if (mShown == Shown::Progress && !mDone) {
        const uint32_t now = plat::TickCount();
        if (int32_t(now - mNextTick) >= 0) {
            mNextTick += 1000;
            mProgressText = CrashCatcher::ProgressText(++mProgressTicks);
            static_cast<detail::CrashTextWidget*>(mProgressLabel)->SetText(ToWide(mProgressText));
        }
        if (int32_t(now - mNextPoll) >= 0) {
            mNextPoll = now + 20;
            PollTransfer();
        }
    }
    mManager->UpdateFrame();
    mManager->mScreenImage = mScreen.get();
    // The picture goes out when it changed, and every quarter second for windows that were covered.
    const bool drawn = mManager->DrawFrame();
    if (drawn || ++mPassesSincePresent >= 25) {
        mPassesSincePresent = 0;
        Present();
    }
    return !mDone;
}

void CrashWindows::Present()
{
    if (!mPresenter) return;
    plat::PresentFrame frame;
    frame.pixels = reinterpret_cast<const uint8_t*>(mScreen->GetPixels());
    frame.width = mScreen->GetWidth();
    frame.height = mScreen->GetHeight();
    frame.pitch = frame.width * 4;
    frame.dirtyWidth = frame.width;
    frame.dirtyHeight = frame.height;
    mPresenter->Present(frame);
}

void CrashWindows::PostClick(int x, int y)
{
    const int32_t position = int32_t((uint32_t(y) << 16) | (uint32_t(x) & 0xFFFF));
    mWindow->PostMessage(plat::WM_MOUSEMOVE, 0, position);
    mWindow->PostMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, position);
    mWindow->PostMessage(plat::WM_LBUTTONUP, 0, position);
}

bool CrashWindows::RunStep(const std::string& step)
{
    const size_t blank = step.find(' ');
    const std::string verb = step.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : step.substr(blank + 1);
    if (verb == "type") {
        for (wchar_t ch : ToWide(plat::Utf8ToCp1251(rest)))
            mWindow->PostMessage(plat::WM_CHAR, uint32_t(ch), 1);
    } else if (verb == "keys") {
        std::vector<plat::KeyChord> chords;
        std::string error;
        if (!plat::ParseKeyChordList(rest, chords, error)) {
            std::fprintf(stderr, "steps: %s: %s\n", plat::ExcerptUtf8(step).c_str(), error.c_str());
            return true;
        }
        for (const plat::KeyChord& chord : chords)
            for (const plat::WindowMessage& message : plat::KeyChordMessages(chord, mWindow->GetHandle()))
                mWindow->PostMessage(message.message, message.wParam, message.lParam);
    } else if (verb == "click") {
        ButtonWidget* button = FindButton(rest);
        if (!button) {
            std::fprintf(stderr, "steps: %s: no such button in \"%s\"\n", plat::ExcerptUtf8(step).c_str(),
                         mTitle.c_str());
            return true;
        }
        PostClick(button->mX + button->mWidth / 2, button->mY + button->mHeight / 2);
    } else if (verb == "wait") {
        if (mWaitLeft < 0) mWaitLeft = std::max(0, std::atoi(rest.c_str()));
        if (mWaitLeft == 0) {
            mWaitLeft = -1;
            return true;
        }
        --mWaitLeft;
        return false;
    } else if (verb == "window") {
        return mTitle == rest;
    } else if (verb == "screenshot") {
        ImageLib::Image picture(mScreen->GetWidth(), mScreen->GetHeight());
        const uint32_t* pixels = mScreen->GetPixels();
        std::copy(pixels, pixels + picture.mBits.size(), picture.mBits.begin());
        if (!ImageLib::WritePNGImage(rest, picture))
            std::fprintf(stderr, "steps: %s: not written\n", plat::ExcerptUtf8(step).c_str());
    } else {
        std::fprintf(stderr, "steps: not a step: %s\n", plat::ExcerptUtf8(step).c_str());
    }
    return true;
}

void CrashWindows::Run(const std::vector<std::string>& steps)
{
    size_t next = 0;
    int closed = 0;
    while (!mDone) {
        if (next < steps.size()) {
            if (RunStep(steps[next])) ++next;
        } else if (plat::IsHeadless() && mShown != Shown::Progress && closed != mOpenCount) {
            // Nobody is there to answer: the window is closed as its close box would.
            closed = mOpenCount;
            mWindow->PostMessage(plat::WM_CLOSE, 0, 0);
        }
        if (!Step()) break;
        plat::SleepMs(10);
    }
}

bool CrashWindows::UpdateStep(bool* updated)
{
    if (updated) *updated = Step();
    return !mDone;
}

void CrashWindows::SetCursor(int cursorKind)
{
    if (mWindow->IsCreated())
        mWindow->SetCursor(cursorKind == CURSOR_TEXT ? plat::SystemCursor::IBeam : plat::SystemCursor::Arrow);
}

void CrashWindows::CopyToClipboard(const std::string& text)
{
    (void)plat::SetClipboardText(plat::Cp1251ToUtf8(text));
}

std::string CrashWindows::GetClipboardText()
{
    return plat::Utf8ToCp1251(plat::GetClipboardText());
}

} // namespace Kit
