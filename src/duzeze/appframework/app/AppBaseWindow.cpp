// The application object's window side: creating the main window, the window procedure and the
// queued messages, focus, screen modes and the mouse cursor.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/app/WindowPlacement.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/display/D3DTester.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/sound/SoundManager.h"

#include "platform/sys/Clock.h"
#include "platform/sys/DebugOutput.h"
#include "platform/sys/TextCodec.h"
#include "platform/win/Clipboard.h"
#include "platform/win/VirtualKeys.h"

namespace Kit {
namespace {

// Tick of the last monitor-power command, read by the screensaver filter.
uint32_t gLastMonitorPowerTick = 0;

// MakeWindow starts this timer on each new window, and ProcessTimerMessage does the work of its
// ticks once they come out of the queue.
constexpr uint32_t kUpdateTimerId = 100;

// MainWindowProc copies messages of these kinds to mMessageQueue, and ProcessQueuedMessage acts on
// them later, outside the window procedure. A kind added here also needs a case there, or it is
// taken off the queue without effect.
bool IsQueuedMessage(uint32_t message)
{
    switch (message) {
    case plat::WM_MOVE:
    case plat::WM_SIZE:
    case plat::WM_CLOSE:
    case plat::WM_ACTIVATEAPP:
    case plat::WM_SYSCOLORCHANGE:
    case plat::WM_DISPLAYCHANGE:
    case plat::WM_KEYDOWN:
    case plat::WM_KEYUP:
    case plat::WM_CHAR:
    case plat::WM_SYSKEYDOWN:
    case plat::WM_SYSKEYUP:
    case plat::WM_TIMER:
    case plat::WM_MOUSEWHEEL:
        return true;
    default:
        // The range takes in mouse movement and the button messages numbered between the two ends,
        // so those need no cases of their own.
        return message >= plat::WM_MOUSEMOVE && message <= plat::WM_MBUTTONUP;
    }
}

// ProcessQueuedMessage treats both kinds alike, so one of either in the queue is enough and
// MainWindowProc drops further ones.
bool IsDisplayMessage(uint32_t message)
{
    return message == plat::WM_SYSCOLORCHANGE || message == plat::WM_DISPLAYCHANGE;
}

// The system cursor shown for a cursor kind when no cursor image is.
plat::SystemCursor SystemCursorOf(int kind)
{
    switch (kind) {
    case CURSOR_HAND:
        return plat::SystemCursor::Hand;
    case CURSOR_DRAGGING:
        return plat::SystemCursor::Dragging;
    case CURSOR_TEXT:
        return plat::SystemCursor::IBeam;
    case CURSOR_NO:
        return plat::SystemCursor::No;
    case CURSOR_SIZEALL:
        return plat::SystemCursor::SizeAll;
    case CURSOR_SIZENESW:
        return plat::SystemCursor::SizeNESW;
    case CURSOR_SIZENS:
        return plat::SystemCursor::SizeNS;
    case CURSOR_SIZENWSE:
        return plat::SystemCursor::SizeNWSE;
    case CURSOR_SIZEWE:
        return plat::SystemCursor::SizeWE;
    case CURSOR_WAIT:
        return plat::SystemCursor::Wait;
    case CURSOR_NONE:
    case CURSOR_CUSTOM:
        return plat::SystemCursor::None;
    // UpdateCursor passes the kind on unchecked when it has no image, so a value outside the known
    // kinds ends here as an arrow.
    default:
        return plat::SystemCursor::Arrow;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Window creation

void AppBase::MakeWindow()
{
    // When a window already exists this is a rebuild. The borders are measured while the old
    // window still stands, because the placement below needs them, and the display mode is
    // restored before the window goes. The screen image pointer is cleared until the display hands
    // out a new one further down.
    if (mMainWindow && mMainWindow->IsCreated()) {
        if (mWindowedNow)
            mMainWindow->GetFrameBorders(mFrameBorders[0], mFrameBorders[1], mFrameBorders[2],
                                         mFrameBorders[3]);
        if (mDisplay) mDisplay->RestoreDisplayMode();
        mMainWindow->Destroy();
        mWidgetManager->mScreenImage = nullptr;
    }
    if (!mMainWindow) mMainWindow = plat::CreateWindow();

    const std::string title = plat::WideToUtf8(mWindowTitle);
    // Placement works with the outer size, while Create gets the inner one. Borders 0 and 2 add to
    // the width, 1 and 3 to the height: an 800 by 600 window with borders 4, 24, 4, 4 is placed as
    // 808 by 628.
    if (mWindowedRequested) {
        const int outerWidth = mWidth + mFrameBorders[0] + mFrameBorders[2];
        const int outerHeight = mHeight + mFrameBorders[1] + mFrameBorders[3];
        const plat::WindowRect work = mMainWindow->GetWorkArea();
        // Both coordinates must be -1 to mean that no position is stored; a window at x = -1, y =
        // 50 still counts as stored.
        const bool stored = !(mStoredWindowX == -1 && mStoredWindowY == -1);
        const WindowPosition place =
            PlaceWindowedWindow(outerWidth, outerHeight, DesktopRect{work.x, work.y, work.width, work.height},
                                stored, mStoredWindowX, mStoredWindowY);
        mMainWindow->Create(title, mWidth, mHeight, true, place.x, place.y, mAllowMaximiseBox);
        mWindowedNow = true;
    } else {
        mMainWindow->Create(title, mWidth, mHeight, false);
        mWindowedNow = false;
    }

    // The display object is made once and outlives later window rebuilds. It starts with 3D
    // switched on, so the first InitDisplay tries 3D and the failure branches below step down to
    // 2D.
    if (!mDisplay) {
        mDisplay = KIT_NEW DDInterface(this);
        m3DTestRequested = true;
        m3DWanted = false;
        mDisplay->mIs3D = true;
    }

    // A fresh capability test decides anew: the choice kept from an earlier run goes.
    const bool tested = mDisplay->mTester != nullptr;
    const int result = InitDisplay();
    if (!tested && mDisplay && mDisplay->mTester)
        ConfigEraseKey("Is3D");
    // A window cannot change the desktop's colour depth, so the first answer is to go full screen.
    // SetWindowedMode calls MakeWindow again from inside this call, and that inner call finishes
    // the setup, hence the return. If full screen has already failed, switching back would go
    // round in circles, so the program ends instead.
    if (mWindowedRequested && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        if (!mModeFallbackTaken) {
            mDepthFallbackTaken = true;
            SetWindowedMode(false);
        } else {
            ShowFatalError(
                GetString("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
            ExitProgram(1);
        }
        return;
    }
    // Full screen could not be had, so the program falls back to a window. The flag set here makes
    // a later colour depth failure fatal and also turns off the Alt+Enter switch in
    // ProcessKeyDown.
    if (!mWindowedRequested &&
        (result == DDInterface::RESULT_EXCLUSIVE_FAIL || result == DDInterface::RESULT_DISPCHANGE_FAIL)) {
        mModeFallbackTaken = true;
        SetWindowedMode(true);
    } else if (result == DDInterface::RESULT_3D_FAIL) {
        Set3DAcceleration(false, true);
        return;
    } else if (result != DDInterface::RESULT_OK) {
        // Any other failure while 3D is on gets a second try in 2D, since Set3DAcceleration runs
        // InitDisplay again. A failure that is left with 3D off is fatal.
        if (Is3DAccelerated()) {
            Set3DAcceleration(false, true);
            return;
        }
        ShowFatalError(GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ") +
                       ToWide(DDInterface::ResultCodeName(result) + " " + mDisplay->mErrorString));
        ExitProgram(1);
    }

    // The activation state is read from the new window itself, so the code does not depend on a
    // WM_ACTIVATEAPP having come through for it.
    const bool wasActive = mActive;
    mActive = mMainWindow->IsActive();
    mMinimisedImmediate = false;
    // The rebuilt window counts as not minimised. The Unmute here undoes the Mute made when the
    // old window's WM_SIZE was processed; mMinimised has to be cleared before UpdateFocus, which
    // reads it.
    if (mMinimised) {
        if (mMuteOnFocusLoss) Unmute(true);
        mMinimised = false;
        UpdateFocus();
    }
    if (mActive != wasActive) UpdateFocus();
    ApplyImageStorageOptions();
    // The widget manager draws through this pointer, so it is fetched again after each
    // InitDisplay, and the whole tree is marked for redrawing.
    mWidgetManager->mScreenImage = mDisplay->GetScreenImage();
    mWidgetManager->InvalidateTree();
    mMainWindow->SetTimer(kUpdateTimerId, uint32_t(mUpdateStep));
    // This is the same condition that ProcessTimerMessage checks on each tick. Here the call is
    // made without comparing, because the window is new and has not been told yet.
    mScreenSaverInhibited = !mWindowedNow || !mContentLoaded.load();
    mMainWindow->InhibitScreenSaver(mScreenSaverInhibited);
}

void AppBase::ShowMainWindow()
{
    if (!mMainWindow) return;
    mMainWindow->Show(!mWaitingForBrowser);
    // The frame is known once the window manager has decorated the window: place it again with it.
    if (mWindowedNow) {
        // MakeWindow placed the window with the borders known at that time. If the real ones
        // differ they are stored and the placement is worked out again; if they match, the window
        // is not moved a second time.
        int borders[4] = {0, 0, 0, 0};
        mMainWindow->GetFrameBorders(borders[0], borders[1], borders[2], borders[3]);
        if (borders[0] != mFrameBorders[0] || borders[1] != mFrameBorders[1] ||
            borders[2] != mFrameBorders[2] || borders[3] != mFrameBorders[3]) {
            for (int i = 0; i < 4; ++i)
                mFrameBorders[i] = borders[i];
            const plat::WindowRect work = mMainWindow->GetWorkArea();
            const bool stored = !(mStoredWindowX == -1 && mStoredWindowY == -1);
            const WindowPosition place = PlaceWindowedWindow(
                mWidth + borders[0] + borders[2], mHeight + borders[1] + borders[3],
                DesktopRect{work.x, work.y, work.width, work.height}, stored, mStoredWindowX, mStoredWindowY);
            // Moving is enough: the inner size was given to Create and does not depend on the
            // borders.
            mMainWindow->SetPosition(place.x, place.y);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The window procedure

intptr_t AppBase::OnWindowMessage(plat::Window& window, const plat::WindowMessage& message)
{
    return MainWindowProc(window, message);
}

// The notification's number is held in a member, so it cannot be a case label in MainWindowProc
// and is tested here instead. Zero means there is no such message, and a match on a window other
// than the main one goes to the system's default handling.
intptr_t AppBase::DefaultWindowProc(plat::Window& window, const plat::WindowMessage& message)
{
    if (mNotifyMessage != 0 && message.message == mNotifyMessage && IsMainWindow(message.window)) {
        HandleNotifyMessage(message.wParam, message.lParam);
        return 0;
    }
    return window.DefaultProc(message);
}

// A zero handle is refused first, so a message without a window cannot match a main window whose
// handle is still zero.
bool AppBase::IsMainWindow(plat::WindowHandle handle) const
{
    return handle != 0 && mMainWindow && mMainWindow->GetHandle() == handle;
}

bool AppBase::IsInvisibleWindow(plat::WindowHandle handle) const
{
    return handle != 0 && mInvisibleWindow && mInvisibleWindow->GetHandle() == handle;
}

// Messages take one of two routes. The first switch answers those that need a reply at once; the
// kinds listed in IsQueuedMessage are copied to the queue, and the few effects that cannot wait
// are applied right here.
intptr_t AppBase::MainWindowProc(plat::Window& window, const plat::WindowMessage& message)
{
    // The screensaver filter sees each message first, and when it returns true the message goes no
    // further.
    if (mScreensaverMode) {
        intptr_t result = 0;
        if (ScreensaverMessageFilter(window, message, result)) return result;
    }

    switch (message.message) {
    case plat::WM_DESTROY:
        plat::DebugOutput(FormatString("DESTROYED HWND: %d\r\n", int(message.window)));
        return DefaultWindowProc(window, message);
    case plat::WM_ENABLE:
        mWindowDisabled = message.wParam == 0;
        return DefaultWindowProc(window, message);
    // Before initialisation or after a crash the default handling takes the paint request.
    // Otherwise it is answered here, with a redraw only while the main loop runs.
    case plat::WM_PAINT:
        if (mInitialised && !mCrashed) {
            if (mMainLoopRunning) Redraw(nullptr);
            return 0;
        }
        return DefaultWindowProc(window, message);
    case plat::WM_QUERYOPEN:
        if (!IsWindowEnabled()) return 0;
        return DefaultWindowProc(window, message);
    // A non-zero answer says the background has been erased, so the system does not fill it before
    // the next drawing and cause flicker.
    case plat::WM_ERASEBKGND:
        return 1;
    case plat::WM_ENDSESSION:
        Shutdown();
        return DefaultWindowProc(window, message);
    case plat::WM_SETCURSOR:
        if (!mCrashed) UpdateCursor();
        // Answering 1 stops further processing, which could otherwise put back the window class's
        // cursor over the one just set.
        return 1;
    case plat::WM_NCLBUTTONDOWN: {
        // Default handling of a press on the frame may not return until a drag ends. The frame
        // timer is reset afterwards so that this time is not counted as frames to catch up on.
        const intptr_t result = DefaultWindowProc(window, message);
        ResetFrameTimer(false);
        return result;
    }
    case plat::WM_SYSCHAR:
        // Swallowing the character avoids the system's warning beep for an Alt combination that
        // the program uses itself.
        if (IsAltKeyUsed(int(message.wParam))) return 0;
        return DefaultWindowProc(window, message);
    case plat::WM_SYSCOMMAND: {
        // The system uses the low four bits of wParam for its own ends, so a move must be compared
        // without them: dragging by the title bar sends 0xF012, which masks to 0xF010, SC_MOVE.
        const uint32_t command = message.wParam & 0xFFF0;
        if (message.wParam == plat::SC_MONITORPOWER) {
            gLastMonitorPowerTick = plat::TickCount();
            // Returning 0 refuses the request, so the monitor is not powered down while content is
            // loading. The tick above is recorded either way.
            if (!mContentLoaded.load()) return 0;
        } else if (message.wParam == plat::SC_SCREENSAVE) {
            if (!mContentLoaded.load() || !mWindowedNow) return 0;
        } else if (command == plat::SC_MOVE) {
            // The flag covers one full frame drawn before the default handling takes over for the
            // move, and it is down again before that begins.
            mMoving = true;
            mWidgetManager->InvalidateTree();
            DrawFrame();
            mMoving = false;
        }
        return DefaultWindowProc(window, message);
    }
    default:
        break;
    }

    if (!IsQueuedMessage(message.message)) return DefaultWindowProc(window, message);

    // mActive changes on arrival, even while a popup is open, but UpdateFocus runs when the queued
    // copy is processed. The two can therefore disagree for a short time.
    if (message.message == plat::WM_ACTIVATEAPP && IsMainWindow(message.window))
        mActive = message.wParam != 0;
    if (mPopupOpen) return DefaultWindowProc(window, message);

    const bool keyDown = message.message == plat::WM_KEYDOWN || message.message == plat::WM_SYSKEYDOWN;
    const bool keyUp = message.message == plat::WM_KEYUP || message.message == plat::WM_SYSKEYUP;
    // These two flags follow the keys as messages arrive, ahead of the queue, so PreviewKeyDown
    // gets the current modifiers. When it returns true the key is neither queued nor given default
    // handling.
    if (keyDown || keyUp) {
        if (message.wParam == plat::VK_CONTROL)
            mCtrlDown = keyDown;
        else if (message.wParam == plat::VK_MENU)
            mAltDown = keyDown;
        if (keyDown && PreviewKeyDown(int(message.wParam), mCtrlDown, mAltDown)) return 0;
    }

    // Three rules keep the queue short. Nothing is added behind a WM_CLOSE. A timer tick is
    // dropped if the newest entry is also one, so a busy program does not pile them up, but tick,
    // mouse move, tick keeps all three. A display change is dropped if one waits anywhere in the
    // queue.
    bool queue = true;
    if (!mMessageQueue.empty()) {
        const uint32_t newest = mMessageQueue.back().message;
        if (newest == plat::WM_CLOSE)
            queue = false;
        else if (message.message == plat::WM_TIMER && newest == plat::WM_TIMER)
            queue = false;
        else if (IsDisplayMessage(message.message))
            for (const plat::WindowMessage& queued : mMessageQueue)
                if (IsDisplayMessage(queued.message)) queue = false;
    }
    if (queue) {
        plat::WindowMessage record;
        record.window = message.window;
        record.message = message.message;
        record.wParam = message.wParam;
        record.lParam = message.lParam;
        mMessageQueue.push_back(record);
    }

    switch (message.message) {
    case plat::WM_SIZE:
        // This flag gives the state at once, whereas mMinimised and the muting that goes with it
        // wait for the queue.
        mMinimisedImmediate = message.wParam == plat::SIZE_MINIMIZED;
        break;
    case plat::WM_SYSKEYDOWN:
        // Default handling of system keys would activate the window menu, so it is cut off here.
        // F4 is let through because the default handling turns Alt+F4 into a close request.
        if (message.wParam != plat::VK_F4) return 0;
        break;
    case plat::WM_CLOSE:
        OnCloseRequest();
        // The default handling would destroy the window at once. Returning 0 leaves it standing
        // until the queued WM_CLOSE is processed and calls Shutdown.
        return 0;
    default:
        break;
    }
    return DefaultWindowProc(window, message);
}

void AppBase::PumpWindowMessages()
{
    if (mMainWindow) mMainWindow->PumpMessages(*this, &mShuttingDown);
    if (mInvisibleWindow) mInvisibleWindow->PumpMessages(*this, &mShuttingDown);
    // What the cursor thread drew on the screen between frames is shown from here.
    if (mDisplay && IsMainThread()) mDisplay->PresentPending();
    // A second copy of the program asked this one to come forward.
    if (mInstanceChannel.IsListening() && mInvisibleWindow && mNotifyMessage != 0) {
        // Each request counted by Poll becomes one posted message, which returns through
        // MainWindowProc to DefaultWindowProc and HandleNotifyMessage. wParam must be 0, or that
        // handler ignores it.
        for (int n = mInstanceChannel.Poll(); n > 0; --n)
            if (mMainWindow) mMainWindow->PostMessage(mNotifyMessage, 0, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Queued messages

bool AppBase::ProcessQueuedMessage(bool oneOnly)
{
    // The message is copied and removed before it is handled, because a handler can rebuild the
    // window and new messages may join the queue meanwhile. With oneOnly the loop stops after one
    // message, and the result tells whether more are waiting.
    while (!mMessageQueue.empty()) {
        const plat::WindowMessage message = mMessageQueue.front();
        mMessageQueue.pop_front();
        const bool main = IsMainWindow(message.window);

        switch (message.message) {
        case plat::WM_MOVE:
            // The stored position is what a later MakeWindow uses, so it is updated only from a
            // normal window. Positions reported while full screen, minimised or switching modes
            // would spoil it.
            if (main && mWindowedRequested && mWindowedNow && !mMainWindow->IsMinimised()) {
                int x = 0, y = 0;
                mMainWindow->GetPosition(x, y);
                mStoredWindowX = x;
                mStoredWindowY = y;
            }
            break;
        case plat::WM_SIZE:
            if (main && !mShuttingDown.load()) {
                const bool minimised = message.wParam == plat::SIZE_MINIMIZED;
                // Acting on a change alone keeps Mute and Unmute paired, however many size
                // messages arrive.
                if (minimised != mMinimised) {
                    mMinimised = minimised;
                    if (minimised) {
                        if (mMuteOnFocusLoss) Mute(true);
                    } else {
                        if (mMuteOnFocusLoss) Unmute(true);
                        mWidgetManager->InvalidateTree();
                    }
                }
            }
            UpdateFocus();
            // Maximising means full screen here: the mode is switched and the window rebuilt.
            if (message.wParam == plat::SIZE_MAXIMIZED) SetWindowedMode(false);
            break;
        case plat::WM_SYSCOLORCHANGE:
        case plat::WM_DISPLAYCHANGE:
            mWidgetManager->SystemColoursChangedTree();
            mWidgetManager->InvalidateTree();
            break;
        case plat::WM_ACTIVATEAPP:
            if (main && !mCrashed && !mShuttingDown.load()) {
                UpdateFocus();
                if (mActive && !mWindowedRequested) mWidgetManager->InvalidateTree();
                // Losing activation while waiting for the browser is taken as the sign that the
                // address has opened. ProcessTimerMessage covers the case where this does not
                // happen.
                if (mWaitingForBrowser && !mActive) OnUrlOpened(mWaitingUrl);
            }
            break;
        case plat::WM_TIMER:
            if (!mCrashed && mMainLoopRunning) ProcessTimerMessage();
            break;
        case plat::WM_KEYDOWN:
        case plat::WM_SYSKEYDOWN:
            ProcessKeyDown(message);
            break;
        case plat::WM_KEYUP:
        case plat::WM_SYSKEYUP:
            // The input time is taken from the last timer tick, not from the clock, so it is only
            // as fine as the timer.
            mLastInputTick = mLastTimerTick;
            mWidgetManager->OnKeyUp(int(message.wParam));
            break;
        case plat::WM_CHAR:
            mLastInputTick = mLastTimerTick;
            mWidgetManager->OnKeyChar(wchar_t(message.wParam & 0xFFFF));
            break;
        case plat::WM_MOUSEWHEEL:
            // The high word of wParam holds the signed wheel travel, 120 to a notch: 120 gives 1
            // and -240 gives -2. The division drops the remainder, so a travel of 60 gives 0.
            mWidgetManager->OnMouseWheel(int(int8_t(plat::HighSigned(message.wParam) / plat::WHEEL_DELTA)));
            break;
        default:
            if (message.message >= plat::WM_MOUSEMOVE && message.message <= plat::WM_MBUTTONUP && !mCrashed)
                ProcessMouseMessage(message);
            break;
        }

        // A close sent to either window ends the program; this runs after the switch, which has no
        // case for it.
        if (message.message == plat::WM_CLOSE && (main || IsInvisibleWindow(message.window))) {
            mCloseRequested = true;
            Shutdown();
        }
        if (oneOnly) break;
    }
    return !mMessageQueue.empty();
}

void AppBase::ProcessKeyDown(const plat::WindowMessage& message)
{
    mLastInputTick = mLastTimerTick;
    const int key = int(message.wParam);
    // A system key press of Enter means Alt+Enter and toggles full screen. After either fallback
    // one of the modes is known to fail, so the switch is off. The key states are cleared because
    // the releases may go to the window that was just destroyed.
    if (message.message == plat::WM_SYSKEYDOWN && key == int(plat::VK_RETURN) && !mDepthFallbackTaken &&
        !mModeFallbackTaken) {
        SetWindowedMode(!mWindowedRequested);
        ClearKeyStates();
        return;
    }
    // Ctrl+Alt+D toggles the debug keys. The press that turns them on is also offered to
    // HandleDebugKey on the next line.
    if (key == 'D' && mWidgetManager->mKeyDown[plat::VK_CONTROL] && mWidgetManager->mKeyDown[plat::VK_MENU])
        mDebugKeysOn = !mDebugKeysOn;
    if (mDebugKeysOn && HandleDebugKey(key)) return;
    mWidgetManager->OnKeyDown(key);
}

void AppBase::ProcessMouseMessage(const plat::WindowMessage& message)
{
    // The halves are read as signed numbers because captured mouse positions may lie left of or
    // above the window: a low word of 0xFFFF is x = -1, not 65535.
    int x = plat::LowSigned(uint32_t(message.lParam));
    int y = plat::HighSigned(uint32_t(message.lParam));
    mWidgetManager->MapWindowToDraw(x, y);
    mLastInputTick = mLastTimerTick;
    // The move is reported before the button, so the widget manager knows the pointer's position
    // when the press or release follows.
    mWidgetManager->OnMouseMove(x, y);
    if (!mMouseInWindow) {
        mMouseInWindow = true;
        UpdateCursor();
    }
    // Held-button bits of the widget manager: 1 left, 2 right, 4 middle.
    auto releaseUnlessOthersHeld = [&](int own) {
        // The release is reported to the widget manager after this test, so the button's own bit
        // is still set and must be masked out. With left and right held, mDownButtons is 3:
        // releasing left leaves 3 & ~1 = 2 and capture stays; releasing right then leaves 2 & ~2 =
        // 0 and capture ends.
        if ((mWidgetManager->mDownButtons & ~own) == 0 && mMainWindow) mMainWindow->SetCapture(false);
    };
    auto capture = [&] {
        if (mMainWindow) mMainWindow->SetCapture(true);
    };
    // The last argument codes button and click count: 1 and 2 are a single and double left click,
    // -1 and -2 the same for right, and 3 is middle. Each press takes the capture, so a release
    // outside the window still arrives.
    switch (message.message) {
    case plat::WM_LBUTTONDOWN:
        capture();
        mWidgetManager->OnMouseDown(x, y, 1);
        break;
    case plat::WM_LBUTTONDBLCLK:
        capture();
        mWidgetManager->OnMouseDown(x, y, 2);
        break;
    case plat::WM_RBUTTONDOWN:
        capture();
        mWidgetManager->OnMouseDown(x, y, -1);
        break;
    case plat::WM_RBUTTONDBLCLK:
        capture();
        mWidgetManager->OnMouseDown(x, y, -2);
        break;
    case plat::WM_MBUTTONDOWN:
        capture();
        mWidgetManager->OnMouseDown(x, y, 3);
        break;
    case plat::WM_LBUTTONUP:
        releaseUnlessOthersHeld(1);
        mWidgetManager->OnMouseUp(x, y, 1);
        break;
    case plat::WM_RBUTTONUP:
        releaseUnlessOthersHeld(2);
        mWidgetManager->OnMouseUp(x, y, -1);
        break;
    case plat::WM_MBUTTONUP:
        releaseUnlessOthersHeld(4);
        mWidgetManager->OnMouseUp(x, y, 3);
        break;
    default:
        break;
    }
}

void AppBase::ProcessTimerMessage()
{
    const uint32_t now = plat::TickCount();
    // A gap of more than half a second means the program was held up, and the browser wait below
    // counts from the moment it resumed. The unsigned subtraction survives the tick counter's
    // wrap: 100 - 0xFFFFFFF0 gives 116.
    if (now - mLastTimerTick > 500) mTimerResumeTick = now;
    mLastTimerTick = now;

    // The timer must have run steadily for over 5 seconds before a verdict. More than 8 seconds
    // after the request an inactive program assumes the browser opened; one that is active again
    // after more than 12 seconds reports failure.
    if (mWaitingForBrowser && now - mTimerResumeTick > 5000) {
        if (now - mUrlRequestTick > 8000 && !mActive)
            OnUrlOpened(mWaitingUrl);
        else if (now - mUrlRequestTick > 12000 && mActive)
            OnUrlOpenFailed(mWaitingUrl);
    }

    // A pointer that leaves the window sends no further move messages, so its position is polled
    // on each tick. OnMouseExit and the cursor update follow only when the inside state has
    // changed.
    if (mMainWindow) {
        int x = 0, y = 0;
        mMainWindow->GetMousePosition(x, y);
        const int width = mDisplay ? mDisplay->mWindowWidth : mWidth;
        const int height = mDisplay ? mDisplay->mWindowHeight : mHeight;
        const bool inside = mMainWindow->IsMouseInside() && x >= 0 && y >= 0 && x < width && y < height;
        if (inside != mMouseInWindow) {
            if (!inside) {
                mWidgetManager->MapWindowToDraw(x, y);
                mWidgetManager->OnMouseExit(x, y);
            }
            mMouseInWindow = inside;
            UpdateCursor();
        }
        // The desktop's screen saver waits while the content loads and while the game has the screen.
        const bool inhibit = !mWindowedNow || !mContentLoaded.load();
        if (inhibit != mScreenSaverInhibited) {
            mScreenSaverInhibited = inhibit;
            mMainWindow->InhibitScreenSaver(inhibit);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Focus and keys

void AppBase::UpdateFocus()
{
    // Focus needs an active window that is not minimised. The early return lets callers use this
    // freely after any change to either flag, and keeps Mute and Unmute in step.
    const bool focus = mActive && !mMinimised;
    if (focus == mHasFocus) return;
    mHasFocus = focus;
    if (!focus) {
        if (mMuteOnFocusLoss) Mute(true);
        mWidgetManager->OnAppFocusLost();
        OnLostFocus();
        // Button releases may go to another program once focus is lost, so capture is given up and
        // held buttons are released here; otherwise a widget could stay pressed.
        if (mMainWindow) mMainWindow->SetCapture(false);
        mWidgetManager->ReleaseMouseButtons();
    } else {
        if (mMuteOnFocusLoss) Unmute(true);
        mWidgetManager->OnAppFocusGained();
        OnGotFocus();
    }
}

void AppBase::ClearKeyStates()
{
    for (bool& down : mWidgetManager->mKeyDown)
        down = false;
    mCtrlDown = false;
    mAltDown = false;
}

void AppBase::HandleNotifyMessage(uint32_t wParam, int32_t)
{
    if (wParam != 0 || !mMainWindow) return;
    // A minimised window is restored first, because raising it alone would not bring it back on
    // screen.
    if (mMainWindow->IsMinimised()) mMainWindow->Restore();
    mMainWindow->Raise();
}

bool AppBase::IsAltKeyUsed(int character)
{
    // 13 is Enter, whose Alt combination ProcessKeyDown handles. A true result makes
    // MainWindowProc swallow the character.
    if (character == 13) return true;
    return character == 'r' || character == 'R';
}

bool AppBase::PreviewKeyDown(int, bool, bool)
{
    // With false every key goes on to the queue.
    return false;
}

// A true result swallows the message and makes MainWindowProc return the given result, which is 0
// throughout. Even a message that ends the saver returns false and is handled normally.
bool AppBase::ScreensaverMessageFilter(plat::Window& window, const plat::WindowMessage& message,
                                       intptr_t& result)
{
    result = 0;
    ScreensaverState& state = mScreensaverState;
    // Once the end has begun everything passes, including the WM_CLOSE posted below, which would
    // otherwise post another.
    if (state.closing) return false;
    bool ending = false;
    switch (message.message) {
    case plat::WM_CREATE:
        if (!state.started) {
            state.started = true;
            // The starting position is noted on the first WM_CREATE, so a move message that
            // reports the same spot is not counted.
            window.GetMousePosition(state.lastX, state.lastY);
        }
        return false;
    case plat::WM_ACTIVATEAPP:
    case plat::WM_ACTIVATE:
    case plat::WM_NCACTIVATE:
        // Gaining activation is harmless; a zero wParam means it is being lost, which ends the
        // saver.
        if (message.wParam != 0) return false;
        ending = true;
        break;
    case plat::WM_SYSCOMMAND:
        switch (message.wParam) {
        case plat::SC_NEXTWINDOW:
        case plat::SC_PREVWINDOW:
        case plat::SC_CLOSE:
        case plat::SC_SCREENSAVE:
            return true;
        default:
            return false;
        }
    case plat::WM_MOUSEMOVE: {
        const int x = plat::LowSigned(uint32_t(message.lParam));
        const int y = plat::HighSigned(uint32_t(message.lParam));
        // Counting only real changes of position gives some tolerance to a nudged mouse. From x =
        // 100, moves to 101, 102 and 103 are swallowed, and the fourth, to 104, ends the saver.
        if (x != state.lastX || y != state.lastY) {
            state.lastX = x;
            state.lastY = y;
            ++state.moves;
        }
        if (state.moves < 4) return true;
        ending = true;
        break;
    }
    case plat::WM_CLOSE:
    case plat::WM_KEYDOWN:
    case plat::WM_SYSKEYDOWN:
    case plat::WM_LBUTTONDOWN:
    case plat::WM_RBUTTONDOWN:
    case plat::WM_MBUTTONDOWN:
        ending = true;
        break;
    default:
        return false;
    }
    if (!ending || !IsMainWindow(message.window)) return false;
    const uint32_t msg = message.message;
    // Switching the monitor's power can itself cause activation changes and stray mouse moves, so
    // these do not end the saver within a second of such a command. Keys and mouse buttons still
    // do.
    if (plat::TickCount() - gLastMonitorPowerTick < 1000 &&
        (msg == plat::WM_ACTIVATEAPP || msg == plat::WM_ACTIVATE || msg == plat::WM_CLOSE ||
         msg == plat::WM_NCACTIVATE || msg == plat::WM_MOUSEMOVE))
        return false;
    // No password check exists here: the saver ends at once.
    state.closing = true;
    // The close is posted, not handled on the spot, so the current message finishes first.
    window.PostMessage(plat::WM_CLOSE, 0, 0);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Screen modes

void AppBase::SwitchScreenMode(bool windowed, bool is3D, bool force)
{
    // Once windowed mode has failed for its colour depth, every request is turned into full
    // screen.
    if (mDepthFallbackTaken) windowed = false;
    // If the mode stays the same, the window is kept and only the 3D setting may change; force
    // rebuilds it regardless.
    if (windowed == mWindowedRequested && !force) {
        Set3DAcceleration(is3D, true);
        UpdateCursor();
        return;
    }
    Set3DAcceleration(is3D, true);
    // MakeWindow reads this flag to choose the mode, so it is set first.
    mWindowedRequested = windowed;
    MakeWindow();
    ShowMainWindow();
    // The sound manager was given the old window, which no longer exists, and must be handed the
    // new one.
    if (mSoundManager && mMainWindow)
        mSoundManager->SetCooperativeWindow(mMainWindow.get(), mWindowedRequested);
    UpdateCursor();
}

void AppBase::SetWindowedMode(bool windowed)
{
    SwitchScreenMode(windowed, Is3DAccelerated(), false);
}

void AppBase::ReapplyScreenMode()
{
    SwitchScreenMode(mWindowedRequested, Is3DAccelerated(), false);
}

void AppBase::Set3DAcceleration(bool is3D, bool reinit)
{
    // Asking for the current setting costs nothing and does not count as a switch in
    // m3DSwitchedThisRun.
    if (!mDisplay || mDisplay->mIs3D == is3D) return;
    m3DSwitchedThisRun = true;
    mDisplay->mIs3D = is3D;
    if (!reinit) return;
    const int result = InitDisplay();
    if (result != DDInterface::RESULT_OK) {
        // A failed switch to 3D goes back to 2D through one nested call, which also does the
        // closing steps below. That call has is3D false, so a second failure is fatal and the
        // recursion cannot go deeper.
        if (is3D) {
            Set3DAcceleration(false, reinit);
            return;
        }
        ShowFatalError(GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ") +
                       ToWide(DDInterface::ResultCodeName(result) + " " + mDisplay->mErrorString));
        ExitProgram(1);
    }
    ApplyImageStorageOptions();
    mWidgetManager->mScreenImage = mDisplay->GetScreenImage();
    mWidgetManager->InvalidateTree();
}

void AppBase::SetOffscreenDrawing(bool videoMemory)
{
    if (videoMemory == mVideoMemoryDrawing) return;
    // The choice is kept even when there is no display yet. With one, the draw surface changes, so
    // the screen image pointer must be fetched again and everything redrawn.
    mVideoMemoryDrawing = videoMemory;
    if (!mDisplay) return;
    mDisplay->UseVideoMemoryDrawSurface(videoMemory);
    mWidgetManager->mScreenImage = mDisplay->GetScreenImage();
    mWidgetManager->InvalidateTree();
}

bool AppBase::Is3DAccelerated() const { return mDisplay && mDisplay->mIs3D; }

bool AppBase::Is3DSupported() const
{
    // Support is known only after a capability test: without a tester the answer is false, and an
    // empty failure reason means the test passed.
    return mDisplay && mDisplay->mTester && mDisplay->mTester->mFailureReason.empty();
}

bool AppBase::Is3DRecommended() const
{
    return mDisplay && mDisplay->mTester && mDisplay->mTester->PassedWithoutWarning();
}

void AppBase::FetchRefreshRate()
{
    if (mDisplay) mRefreshRate = mDisplay->mRefreshRate;
}

// ---------------------------------------------------------------------------------------------
// Cursor

void AppBase::SetCursor(int cursorKind)
{
    mCursorKind = cursorKind;
    UpdateCursor();
}

void AppBase::SetCustomCursors(bool custom)
{
    mCustomCursors = custom;
    UpdateCursor();
}

void AppBase::SetCursorImage(int kind, Image* image)
{
    if (kind < 0 || kind >= NUM_CURSORS) return;
    // Just the pointer is kept, so the image must outlive its use as a cursor or be replaced
    // first. Null brings back the system cursor for that kind.
    mCursorImages[kind] = image;
    UpdateCursor();
}

// Shows either a system cursor or an image drawn by the display, and switches the other off so
// that two are not seen at once.
void AppBase::UpdateCursor()
{
    if (!mDisplay) return;
    bool changed = false;
    if (!mCrashed && mMouseInWindow) {
        // SetCursor stores any number, so the range is checked before it is used as an index.
        const bool known = mCursorKind >= 0 && mCursorKind < NUM_CURSORS;
        Image* image = known ? mCursorImages[mCursorKind] : nullptr;
        // Without an image the system cursor is used. With one, the image shows if custom cursors
        // are on or the kind is CURSOR_CUSTOM, which ignores that setting.
        if (!image || (!mCustomCursors && mCursorKind != CURSOR_CUSTOM)) {
            if (mMainWindow) mMainWindow->SetCursor(SystemCursorOf(mCursorKind));
            changed = mDisplay->SetCursorImage(nullptr);
        } else {
            changed = mDisplay->SetCursorImage(image);
            if (mMainWindow) mMainWindow->SetCursor(plat::SystemCursor::None);
        }
    } else {
        if (mMainWindow) mMainWindow->SetCursor(plat::SystemCursor::Arrow);
        changed = mDisplay->SetCursorImage(nullptr);
    }
    // The flag is only raised here, so a later call that changes nothing does not hide an earlier
    // change.
    if (changed) mCursorImageChanged = true;
}

// ---------------------------------------------------------------------------------------------
// Clipboard

void AppBase::CopyToClipboard(const std::string& text)
{
    // The program's strings are in the Cyrillic code page 1251 and the platform clipboard takes
    // UTF-8, so text is converted on the way out and back again in GetClipboardText.
    plat::SetClipboardText(plat::Cp1251ToUtf8(text));
}

std::string AppBase::GetClipboardText()
{
    return plat::Utf8ToCp1251(plat::GetClipboardText());
}

} // namespace Kit
