// The headless window.
#include "platform/win/NullWindow.h"

#include "platform/sys/Clock.h"
#include "platform/sys/Headless.h"

#include <algorithm>

namespace plat {
namespace {

// Stands in for a real window where there is no display: it records what the program asks of it
// and delivers messages from a queue that tests or other threads fill. Simulated input goes
// through the input translator, lands in the queue and reaches the listener when PumpMessages
// runs. The queue is guarded by a mutex and the mouse position is atomic; the remaining state is
// plain members. Handles come from this atomic counter in steps of 4, so two windows made on
// different threads get different ones.
std::atomic<WindowHandle> gNextHandle{0x10002};

} // namespace

NullWindow::NullWindow() : mHandle(gNextHandle.fetch_add(4))
{
    mInput.SetWindow(mHandle);
    // With a display size given, the work area becomes the whole desktop, without the panel strip
    // of the default.
    if (HeadlessDisplaySize(mDesktopWidth, mDesktopHeight))
        mWorkArea = WindowRect{0, 0, mDesktopWidth, mDesktopHeight};
}

// Succeeds for whatever it is given. A full-screen window ignores the size and position passed in
// and takes the desktop's. The handle and messages already queued survive a repeated call.
bool NullWindow::Create(const std::string& title, int width, int height, bool windowed, int x, int y, bool)
{
    mTitle = title;
    mWindowed = windowed;
    ClearFrameMapping();
    if (windowed) {
        mWidth = width;
        mHeight = height;
        mX = x;
        mY = y;
    } else {
        mWidth = mDesktopWidth;
        mHeight = mDesktopHeight;
        mX = mY = 0;
    }
    mCreated = true;
    mMinimised = false;
    ++mCreateCount;
    return true;
}

void NullWindow::Destroy()
{
    mCreated = false;
    mShown = false;
    mCaptured = false;
    mTimerPeriod = 0;
}

void NullWindow::Show(bool activate)
{
    mShown = true;
    if (activate) mActive = true;
}

// Delivers queued messages in order, then at most one timer message, and returns how many were
// delivered. Messages queued by the listener meanwhile are delivered in the same call.
int NullWindow::PumpMessages(WindowListener& procedure, const std::atomic<bool>* stop)
{
    int delivered = 0;
    for (;;) {
        // Checked before each queued message: once stop is set, the rest stay queued for a later
        // pump and the timer is skipped.
        if (stop && stop->load()) return delivered;
        WindowMessage message;
        {
            std::lock_guard<std::mutex> lock(mQueueLock);
            if (mQueue.empty()) break;
            message = mQueue.front();
            // Taken off the queue before the lock is released and the listener runs, since the
            // listener may queue messages and the mutex is not recursive.
            mQueue.pop_front();
        }
        procedure.OnWindowMessage(*this, message);
        ++delivered;
    }
    if (mCreated && mTimerPeriod) {
        const uint32_t now = TickCount();
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32. Missed periods are not made up.
        if (now - mLastTimer >= mTimerPeriod) {
            mLastTimer = now;
            WindowMessage timer;
            timer.window = mHandle;
            timer.message = WM_TIMER;
            timer.wParam = mTimerId;
            procedure.OnWindowMessage(*this, timer);
            ++delivered;
        }
    }
    return delivered;
}

void NullWindow::PostMessage(uint32_t message, uint32_t wParam, int32_t lParam)
{
    QueueMessage(message, wParam, lParam);
}

void NullWindow::SetTimer(uint32_t id, uint32_t periodMs)
{
    mTimerId = id;
    mTimerPeriod = periodMs;
    // Counting starts now, so the first timer message is due one full period later; a period of 0
    // turns the timer off.
    mLastTimer = TickCount();
}

void NullWindow::GetMousePosition(int& x, int& y) const
{
    x = mMouseX.load();
    y = mMouseY.load();
}

void NullWindow::GetClientSize(int& width, int& height) const
{
    width = mWidth;
    height = mHeight;
}

void NullWindow::GetFullScreenClientSize(int& width, int& height) const
{
    width = mDesktopWidth;
    height = mDesktopHeight;
}

void NullWindow::GetFrameBorders(int& left, int& top, int& right, int& bottom) const
{
    left = mWindowed ? mBorders[0] : 0;
    top = mWindowed ? mBorders[1] : 0;
    right = mWindowed ? mBorders[2] : 0;
    bottom = mWindowed ? mBorders[3] : 0;
}

void NullWindow::SetPosition(int x, int y)
{
    if (!mWindowed) return;
    mX = x;
    mY = y;
}

void NullWindow::GetPosition(int& x, int& y) const
{
    x = mX;
    y = mY;
}

void NullWindow::Push(const std::vector<WindowMessage>& messages)
{
    // One lock for the whole batch keeps the messages of one input together when several threads
    // queue.
    std::lock_guard<std::mutex> lock(mQueueLock);
    for (const WindowMessage& message : messages)
        mQueue.push_back(message);
}

void NullWindow::QueueMessage(uint32_t message, uint32_t wParam, int32_t lParam)
{
    WindowMessage record;
    record.window = mHandle;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    Push({record});
}

void NullWindow::QueueKey(const KeyStroke& key)
{
    std::vector<WindowMessage> out;
    mInput.Key(key, out);
    Push(out);
}

void NullWindow::QueueText(const std::string& utf8, bool ctrl, bool alt)
{
    std::vector<WindowMessage> out;
    mInput.Text(utf8, ctrl, alt, out);
    Push(out);
}

void NullWindow::QueueButton(MouseButton button, bool down, int clicks, int x, int y)
{
    // Converts x and y in place, so the message and the stored mouse position are both in frame
    // pixels.
    ClientToFrame(x, y);
    std::vector<WindowMessage> out;
    {
        // This scope ends before Push, which takes the same mutex.
        std::lock_guard<std::mutex> lock(mQueueLock);
        mInput.Button(button, down, clicks, x, y, false, false, out);
    }
    mMouseX.store(x);
    mMouseY.store(y);
    Push(out);
}

void NullWindow::QueueMove(int x, int y)
{
    ClientToFrame(x, y);
    std::vector<WindowMessage> out;
    mInput.Move(x, y, false, false, out);
    mMouseX.store(x);
    mMouseY.store(y);
    Push(out);
}

void NullWindow::QueueWheel(int delta)
{
    std::vector<WindowMessage> out;
    // The stored position is already in frame pixels and must not be mapped again.
    mInput.Wheel(delta, mMouseX.load(), mMouseY.load(), false, false, out);
    Push(out);
}

void NullWindow::SetMousePosition(int x, int y)
{
    ClientToFrame(x, y);
    mMouseX.store(x);
    mMouseY.store(y);
}

// Leaves the work area and the size of a window already created as they are.
void NullWindow::SetFullScreenClientSize(int width, int height)
{
    mDesktopWidth = width;
    mDesktopHeight = height;
}

void NullWindow::SetFrameBorders(int left, int top, int right, int bottom)
{
    mBorders[0] = left, mBorders[1] = top, mBorders[2] = right, mBorders[3] = bottom;
}

void NullWindow::SetIcon(int width, int height, const uint32_t* argbPixels)
{
    if (width <= 0 || height <= 0 || !argbPixels) {
        mIconWidth = mIconHeight = 0;
        mIconPixels.clear();
        return;
    }
    mIconWidth = width;
    mIconHeight = height;
    // Copies the pixels, so the caller may free its buffer. Widening before multiplying keeps
    // large sizes from overflowing int.
    mIconPixels.assign(argbPixels, argbPixels + size_t(width) * size_t(height));
}

} // namespace plat
