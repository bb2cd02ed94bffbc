// The application object's dialog registry, message boxes, fatal errors, the screensaver error log
// and opening web addresses.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/MemoryTracker.h"
#include "duzeze/appframework/core/Trace.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/widgets/Dialog.h"

#include "platform/sys/SystemInfo.h"

#include "platform/sys/Browser.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "platform/sys/TextCodec.h"
#include "platform/win/MessageBox.h"

#include <cstdio>
#include <ctime>

namespace Kit {
namespace {

// The first screensaver log line of a run starts the file afresh.
bool gFirstScreensaverLogWrite = true;

} // namespace

// ---------------------------------------------------------------------------------------------
// Dialog registry

Dialog* AppBase::CreateDialogObject(const std::string& name, bool modal, const std::wstring& header,
                                    const std::wstring& lines, const std::wstring& footer, int buttonMode)
{
    return KIT_NEW Dialog(nullptr, nullptr, name, modal, header, lines, footer, buttonMode);
}

// Registers a newly built dialog under the name, replacing the one that had it. The registry keeps
// the pointer and later queues the dialog for deletion in RemoveDialog, so the caller may use the
// result but must not delete it.
Dialog* AppBase::ShowDialog(const std::string& name, bool modal, const std::wstring& header,
                            const std::wstring& lines, const std::wstring& footer, int buttonMode)
{
    RemoveDialogById(name);
    Dialog* dialog = CreateDialogObject(name, modal, header, lines, footer, buttonMode);
    AddDialogWithId(name, dialog);
    return dialog;
}

Dialog* AppBase::GetDialog(const std::string& name)
{
    auto it = mDialogMap.find(name);
    return it == mDialogMap.end() ? nullptr : it->second;
}

void AppBase::AddDialog(Dialog* dialog)
{
    AddDialogWithId(dialog->mName, dialog);
}

// The name given here is the registry key and may differ from dialog->mName. The dialog must not
// already be registered under this name, because whatever holds the name is queued for deletion
// first.
void AppBase::AddDialogWithId(const std::string& name, Dialog* dialog)
{
    RemoveDialogById(name);
    // A width of zero means the dialog has no bounds yet. It gets half the application's width,
    // centred, with its top a fifth of the way down: in an 800x600 application that is x 200, y
    // 120, width 400, and the height the dialog prefers for that width.
    if (dialog->mWidth == 0) {
        const int width = mWidth / 2;
        const int height = dialog->GetPreferredHeight(width);
        dialog->SetBounds((mWidth - width) / 2, mHeight / 5, width, height);
    }
    mDialogMap[name] = dialog;
    mDialogList.push_back(dialog);
    mWidgetManager->AddChild(dialog);
    if (dialog->IsModal()) {
        mWidgetManager->AddBaseModal(dialog);
        OnModalDialogOpened(dialog);
    }
}

// Looks the dialog up by its mName, not by the pointer, so one registered under a different id is
// not found this way. Null gives false.
bool AppBase::KillDialog(Dialog* dialog)
{
    return dialog && RemoveDialogById(dialog->mName);
}

bool AppBase::RemoveDialogById(const std::string& name)
{
    return RemoveDialog(name, true, true);
}

// Takes a dialog out of the map and the list and, as asked, out of the widget tree. Asking for
// deletion implies removal from the tree, so a widget waiting to be deleted is no longer a child
// there. An unknown name gives false and changes nothing.
bool AppBase::RemoveDialog(const std::string& name, bool removeFromTree, bool deleteIt)
{
    auto it = mDialogMap.find(name);
    if (it == mDialogMap.end()) return false;
    Dialog* dialog = it->second;
    // A result still at "-1" becomes "0" before the close hook runs, so the hook does not see
    // "-1".
    if (dialog->mResult == "-1") dialog->mResult = std::string(1, '0');
    for (auto listed = mDialogList.begin(); listed != mDialogList.end(); ++listed)
        if (*listed == dialog) {
            mDialogList.erase(listed);
            break;
        }
    // The entry goes before the hook below, so a lookup of this name from inside the hook finds
    // nothing.
    mDialogMap.erase(it);
    if (removeFromTree || deleteIt) mWidgetManager->RemoveChild(dialog);
    if (dialog->IsModal()) {
        // The hook runs while the base modal is still in place, mirroring AddDialogWithId, where
        // it runs after the base modal was added.
        OnModalDialogClosed(dialog);
        mWidgetManager->RemoveBaseModal(dialog);
    }
    if (deleteIt) SafeDeleteWidget(dialog);
    return true;
}

int AppBase::GetDialogCount()
{
    return int(mDialogMap.size());
}

void AppBase::SafeDeleteWidget(Widget* widget)
{
    // The widget is not freed here: FlushDeletedWidgets deletes it later, so code of the widget
    // that is still running can return first.
    DeferDelete(widget);
}

// ---------------------------------------------------------------------------------------------
// Message boxes and errors

void AppBase::BeginPopup()
{
    if (!mWindowedNow && mDisplay) mPopupOpen = true;
}

void AppBase::EndPopup()
{
    if (!mWindowedNow) mPopupOpen = false;
    // The time the box stood open must not count as time the loop has to catch up on.
    ResetFrameTimer(false);
    ClearKeyStates();
    // Buttons held when the box opened may have been let go over the box, so they are released
    // here and the mouse capture is given up.
    if (mWidgetManager->mDownButtons != 0) {
        mWidgetManager->ReleaseMouseButtons();
        if (mMainWindow) mMainWindow->SetCapture(false);
    }
}

int AppBase::MsgBox(const std::wstring& text, const std::wstring& title, unsigned flags)
{
    // A screensaver shows no box: the text goes to the log and the answer is IDOK, whichever
    // buttons the flags ask for.
    if (mScreensaverMode) {
        LogScreensaverError(ToNarrow(text));
        return plat::IDOK;
    }
    BeginPopup();
    const int answer =
        plat::ShowMessageBox(plat::WideToUtf8(title), plat::WideToUtf8(text), flags, mMainWindow.get());
    EndPopup();
    return answer;
}

int AppBase::MsgBox(const std::string& text, const std::string& title, unsigned flags)
{
    // As in the wide version, but the narrow texts are read as code page 1251.
    if (mScreensaverMode) {
        LogScreensaverError(text);
        return plat::IDOK;
    }
    BeginPopup();
    const int answer =
        plat::ShowMessageBox(plat::Cp1251ToUtf8(title), plat::Cp1251ToUtf8(text), flags, mMainWindow.get());
    EndPopup();
    return answer;
}

void AppBase::ShowFatalError(const std::wstring& text)
{
    if (mScreensaverMode) {
        LogScreensaverError(ToNarrow(text));
        return;
    }
    // Recorded before the box opens, and even when shutdown suppresses it, so that
    // ShowPendingLoadingError and EndWithLoadError can recognise the same text and not show it
    // twice.
    mLastErrorShown = ToNarrow(text);
    BeginPopup();
    if (!mShuttingDown.load())
        plat::ShowMessageBox(plat::WideToUtf8(GetString("FATAL_ERROR", L"FATAL ERROR")),
                             plat::WideToUtf8(text), plat::MB_ICONERROR, mMainWindow.get());
    EndPopup();
}

void AppBase::ShowFatalError(const std::string& text)
{
    ShowFatalError(ToWide(text));
}

void AppBase::LogScreensaverError(const std::string& text)
{
    // In the current folder, else in the per-user folder, never through a link (as the traces).
    FILE* file = OpenDiagnosticFile("", "ScrError.txt", gFirstScreensaverLogWrite ? "w" : "a+");
    // Cleared even if the file did not open, so later calls append.
    gFirstScreensaverLogWrite = false;
    if (!file) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16];
    std::strftime(clock, sizeof(clock), "%H:%M:%S", &local);
    // One line holds the text as UTF-8, the local time and the tick count, such as "text 14:05:09
    // 123456".
    std::fprintf(file, "%s %s %u\n", plat::Cp1251ToUtf8(text).c_str(), clock, unsigned(plat::TickCount()));
    std::fclose(file);
}

std::string AppBase::GetCrashExtraText()
{
    return std::string();
}

// ---------------------------------------------------------------------------------------------
// Web addresses and versions

bool AppBase::OpenUrl(const std::string& url, bool shutDownWhenOpened)
{
    // A repeated request for the address already being opened counts as success and does not start
    // the browser again.
    if (mWaitingForBrowser && url == mWaitingUrl) return true;
    // The request is recorded before the browser is started, so OnUrlOpenFailed and OnUrlOpened
    // find its state in place.
    mShutDownWhenOpened = shutDownWhenOpened;
    mWaitingForBrowser = true;
    mWaitingUrl = url;
    mUrlRequestTick = plat::TickCount();
    if (plat::OpenUrlInBrowser(url)) return true;
    OnUrlOpenFailed(url);
    return false;
}

void AppBase::OnUrlOpenFailed(const std::string&)
{
    mWaitingForBrowser = false;
}

void AppBase::OnUrlOpened(const std::string&)
{
    // Ends the wait first, then shuts the program down if the request asked for that.
    mWaitingForBrowser = false;
    if (mShutDownWhenOpened) Shutdown();
}

std::string AppBase::GetProductVersion(const std::string& path)
{
    return plat::GetProductVersion(path);
}

} // namespace Kit
