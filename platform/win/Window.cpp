// What the system does with the messages a window procedure leaves to it.
#include "platform/win/Window.h"

#include "platform/win/VirtualKeys.h"

namespace plat {

// Answers messages the window procedure passes on, and converts mouse positions between client
// area and shown frame. Closing takes two posted steps, WM_SYSCOMMAND then WM_CLOSE, so the
// procedure sees each and can stop it by not passing it on. SetFrameMapping writes the mapping and
// both converters read it under one lock.
intptr_t Window::DefaultProc(const WindowMessage& message)
{
    switch (message.message) {
    case WM_SYSKEYDOWN:
        // Alt+F4: the close command of the window's system menu.
        if (message.wParam == VK_F4 && (uint32_t(message.lParam) & (1u << 29)))
            PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off first, so 0xF063 still counts as SC_CLOSE.
        if ((message.wParam & 0xFFF0) == SC_CLOSE) PostMessage(WM_CLOSE, 0, 0);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return 0;
    }
}

void Window::SetTitle(const std::string&) {}

void Window::SetFrameMapping(const WindowRect& shown, int frameWidth, int frameHeight)
{
    std::lock_guard<std::mutex> lock(mMappingLock);
    // One bad size drops the whole mapping, so the converters need test only mFrameWidth before
    // dividing.
    const bool usable = shown.width > 0 && shown.height > 0 && frameWidth > 0 && frameHeight > 0;
    mShown = usable ? shown : WindowRect();
    mFrameWidth = usable ? frameWidth : 0;
    mFrameHeight = usable ? frameHeight : 0;
}

namespace {

// a * b / c rounded toward minus infinity (c > 0).
int FloorScale(int64_t a, int64_t b, int64_t c)
{
    const int64_t n = a * b;
    // Plain division would turn -640 / 1280 into 0; this gives -1, keeping positions left of the
    // picture out of column 0.
    return int(n >= 0 ? n / c : -((-n + c - 1) / c));
}

} // namespace

void Window::ClientToFrame(int& x, int& y) const
{
    std::lock_guard<std::mutex> lock(mMappingLock);
    if (mFrameWidth == 0) return;
    x = FloorScale(int64_t(x) - mShown.x, mFrameWidth, mShown.width);
    y = FloorScale(int64_t(y) - mShown.y, mFrameHeight, mShown.height);
}

void Window::FrameToClient(int& x, int& y) const
{
    std::lock_guard<std::mutex> lock(mMappingLock);
    if (mFrameWidth == 0) return;
    // Doubling reaches the pixel's centre in integers: with 320 columns shown 640 wide at 0, pixel
    // 10 gives 21, which ClientToFrame turns back into 10.
    x = mShown.x + FloorScale(2 * int64_t(x) + 1, mShown.width, 2 * int64_t(mFrameWidth));
    y = mShown.y + FloorScale(2 * int64_t(y) + 1, mShown.height, 2 * int64_t(mFrameHeight));
}

void Window::SetIcon(int, int, const uint32_t*) {}

} // namespace plat
