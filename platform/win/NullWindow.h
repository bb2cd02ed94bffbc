// The headless window: no display, a scripted message queue and settable desktop facts for tests.
#pragma once

#include "platform/win/InputTranslator.h"
#include "platform/win/Window.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

namespace plat {

class NullWindow : public Window
{
public:
    NullWindow();

    bool Create(const std::string& title, int width, int height, bool windowed, int x = 64, int y = 64,
                bool allowMaximise = false) override;
    void Destroy() override;
    bool IsCreated() const override { return mCreated; }
    WindowHandle GetHandle() const override { return mHandle; }

    void Show(bool activate = true) override;
    void Hide() override { mShown = false; }
    bool IsShown() const override { return mShown; }
    bool IsMinimised() const override { return mMinimised; }
    void Restore() override { mMinimised = false; }
    void Raise() override { mActive = true; }
    bool IsActive() const override { return mActive; }

    int PumpMessages(WindowListener& procedure, const std::atomic<bool>* stop = nullptr) override;
    void PostMessage(uint32_t message, uint32_t wParam, int32_t lParam) override;
    void SetTimer(uint32_t id, uint32_t periodMs) override;

    void GetMousePosition(int& x, int& y) const override;
    bool IsMouseInside() const override { return mMouseInside; }
    void SetCapture(bool capture) override { mCaptured = capture; }
    void SetCursor(SystemCursor cursor) override { mCursor = cursor; }

    void GetClientSize(int& width, int& height) const override;
    void GetFullScreenClientSize(int& width, int& height) const override;
    WindowRect GetWorkArea() const override { return mWorkArea; }
    void GetFrameBorders(int& left, int& top, int& right, int& bottom) const override;
    void SetPosition(int x, int y) override;
    void GetPosition(int& x, int& y) const override;

    void InhibitScreenSaver(bool inhibit) override { mScreenSaverInhibited = inhibit; }
    void* GetNativeWindow() const override { return nullptr; }
    void SetTitle(const std::string& utf8Title) override { mTitle = utf8Title; }
    void SetIcon(int width, int height, const uint32_t* argbPixels) override;

    // ----- scripting, for tests and headless runs (any thread may queue) -----
    // Queues a message for this window (its handle is filled in); delivered by the next pump.
    void QueueMessage(uint32_t message, uint32_t wParam = 0, int32_t lParam = 0);
    // Input as the window system would report it, at client positions, turned into messages like
    // the real window does (positions mapped to the presented frame's pixels as it maps them).
    void QueueKey(const KeyStroke& key);
    void QueueText(const std::string& utf8, bool ctrl = false, bool alt = false);
    void QueueButton(MouseButton button, bool down, int clicks, int x, int y);
    void QueueMove(int x, int y);
    // delta in 1/120 notches
    void QueueWheel(int delta);
    // Moves the mouse at once (as a hand on the real mouse would, without a message).
    void SetMousePosition(int x, int y);
    void SetMouseInside(bool inside) { mMouseInside = inside; }
    void SetActive(bool active) { mActive = active; }
    void SetMinimised(bool minimised) { mMinimised = minimised; }
    // The desktop this window pretends to have (QUORVALE_DISPLAY_SIZE when set, else 1920 x 1080
    // with a 40-pixel panel at the bottom, unless told otherwise) and the frame a windowed window
    // gets.
    void SetFullScreenClientSize(int width, int height);
    void SetWorkArea(const WindowRect& area) { mWorkArea = area; }
    void SetFrameBorders(int left, int top, int right, int bottom);

    // ----- what the program did, for tests -----
    const std::string& GetTitle() const { return mTitle; }
    bool IsWindowed() const { return mWindowed; }
    bool IsCaptured() const { return mCaptured; }
    SystemCursor GetCursor() const { return mCursor; }
    bool IsScreenSaverInhibited() const { return mScreenSaverInhibited; }
    uint32_t GetTimerPeriod() const { return mTimerPeriod; }
    // How often Create ran.
    int GetCreateCount() const { return mCreateCount; }
    // The icon last set (empty pixels: none).
    int GetIconWidth() const { return mIconWidth; }
    int GetIconHeight() const { return mIconHeight; }
    const std::vector<uint32_t>& GetIconPixels() const { return mIconPixels; }

private:
    void Push(const std::vector<WindowMessage>& messages);

    WindowHandle mHandle;
    bool mCreated = false;
    bool mShown = false;
    bool mWindowed = true;
    bool mMinimised = false;
    bool mActive = true;
    bool mMouseInside = true;
    bool mCaptured = false;
    bool mScreenSaverInhibited = false;
    SystemCursor mCursor = SystemCursor::Arrow;
    std::string mTitle;
    int mWidth = 0;
    int mHeight = 0;
    int mX = 0;
    int mY = 0;
    int mDesktopWidth = 1920;
    int mDesktopHeight = 1080;
    WindowRect mWorkArea{0, 0, 1920, 1040};
    int mBorders[4] = {0, 0, 0, 0}; // left, top, right, bottom
    int mCreateCount = 0;
    int mIconWidth = 0;
    int mIconHeight = 0;
    std::vector<uint32_t> mIconPixels;
    uint32_t mTimerId = 0;
    uint32_t mTimerPeriod = 0;
    uint32_t mLastTimer = 0;
    std::atomic<int> mMouseX{0};
    std::atomic<int> mMouseY{0};
    InputTranslator mInput;
    std::mutex mQueueLock;
    std::deque<WindowMessage> mQueue;
};

} // namespace plat
