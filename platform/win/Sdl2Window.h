// The window over SDL2: messages from SDL's events, placement, full screen on the desktop's mode.
#pragma once

#include "platform/win/InputTranslator.h"
#include "platform/win/Window.h"

#include <deque>
#include <vector>

// Declares the Window backend that CreateWindow makes when the program is not headless. SDL's two
// types are only forward-declared, and Translate takes its event as an untyped pointer, so this
// header itself includes no SDL header. The window pointer starts null and IsCreated answers from
// it, which lets one object exist before Create and be opened again after Destroy.
struct SDL_Window;
struct SDL_Cursor;

namespace plat {

class Sdl2Window : public Window
{
public:
    Sdl2Window();
    ~Sdl2Window() override;
    // Copying is barred because a copy would hold the same raw SDL window and cursor pointers.
    Sdl2Window(const Sdl2Window&) = delete;
    Sdl2Window& operator=(const Sdl2Window&) = delete;

    // Whether SDL's video can start here (a display to talk to).
    static bool IsAvailable();

    bool Create(const std::string& title, int width, int height, bool windowed, int x = 64, int y = 64,
                bool allowMaximise = false) override;
    void Destroy() override;
    bool IsCreated() const override { return mWindow != nullptr; }
    WindowHandle GetHandle() const override { return mHandle; }

    void Show(bool activate = true) override;
    void Hide() override;
    bool IsShown() const override;
    bool IsMinimised() const override;
    void Restore() override;
    void Raise() override;
    bool IsActive() const override;

    int PumpMessages(WindowListener& procedure, const std::atomic<bool>* stop = nullptr) override;
    void PostMessage(uint32_t message, uint32_t wParam, int32_t lParam) override;
    void SetTimer(uint32_t id, uint32_t periodMs) override;

    void GetMousePosition(int& x, int& y) const override;
    bool IsMouseInside() const override;
    void SetCapture(bool capture) override;
    void SetCursor(SystemCursor cursor) override;

    void GetClientSize(int& width, int& height) const override;
    void GetFullScreenClientSize(int& width, int& height) const override;
    WindowRect GetWorkArea() const override;
    void GetFrameBorders(int& left, int& top, int& right, int& bottom) const override;
    void SetPosition(int x, int y) override;
    void GetPosition(int& x, int& y) const override;

    void InhibitScreenSaver(bool inhibit) override;
    void* GetNativeWindow() const override { return mWindow; }
    void SetTitle(const std::string& utf8Title) override;
    void SetIcon(int width, int height, const uint32_t* argbPixels) override;

private:
    void ApplyIcon();
    int mIconWidth = 0;
    int mIconHeight = 0;
    // Window promises the icon to a re-created window, so pixels are held here, not by the
    // caller's pointer.
    std::vector<uint32_t> mIconPixels;
    bool EnsureVideo() const;
    void Translate(const void* event, std::vector<WindowMessage>& out);
    int DisplayIndex() const;

    SDL_Window* mWindow = nullptr;
    uint32_t mWindowId = 0;
    WindowHandle mHandle;
    // Mutable so that const methods, as EnsureVideo is, can change it.
    mutable bool mVideoStarted = false;
    bool mWindowed = true;
    InputTranslator mInput;
    std::deque<WindowMessage> mPosted;
    uint32_t mTimerId = 0;
    uint32_t mTimerPeriod = 0;
    uint32_t mLastTimer = 0;
    // Atomic because GetMousePosition may run on any thread, while the rest of the window keeps to
    // the main one.
    std::atomic<int> mMouseX{0};
    std::atomic<int> mMouseY{0};
    bool mCaptured = false;
    // One slot for each SystemCursor value, Arrow (0) to None (11); a new enumerator needs a
    // larger array.
    SDL_Cursor* mCursors[12] = {};
    SystemCursor mCursor = SystemCursor::Arrow;
};

} // namespace plat
