// The program's windows: one interface for the main and the invisible window, whose messages come
// as records in the classic numbering; an SDL2 backend and a headless one with a scripted queue.
#pragma once

#include "platform/win/WindowMessage.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace plat {

class Window;

// The window procedure: gets every message of PumpMessages on the main thread and returns the
// message's result. What it does not handle itself it passes to Window::DefaultProc.
class WindowListener
{
public:
    virtual ~WindowListener() = default;
    virtual intptr_t OnWindowMessage(Window& window, const WindowMessage& message) = 0;
};

// A rectangle on the desktop or in a window: left, top, width, height.
struct WindowRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The system cursors a window can show.
enum class SystemCursor
{
    Arrow,
    Hand,     // pointing hand
    Dragging, // grabbing hand
    IBeam,
    No,
    SizeAll,
    SizeNESW,
    SizeNWSE,
    SizeNS,
    SizeWE,
    Wait,
    None, // no cursor at all
};

// A top-level window. Everything except GetMousePosition runs on the main thread only.
class Window
{
public:
    virtual ~Window() = default;

    // Opens the window with a client area of width x height (UTF-8 title): windowed at the outer
    // top-left x, y (hidden until Show), or full screen over the desktop. False on failure.
    virtual bool Create(const std::string& title, int width, int height, bool windowed, int x = 64,
                        int y = 64, bool allowMaximise = false) = 0;
    // Closes the window; the object can be created again.
    virtual void Destroy() = 0;
    virtual bool IsCreated() const = 0;
    // The value message records carry for this window (never 0).
    virtual WindowHandle GetHandle() const = 0;

    // Shows the window normally; with activate it is also raised and given the keyboard focus.
    virtual void Show(bool activate = true) = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
    virtual bool IsMinimised() const = 0;
    // Restores a minimised window.
    virtual void Restore() = 0;
    // Raises the window and gives it the keyboard focus.
    virtual void Raise() = 0;
    // Whether the window has the keyboard focus.
    virtual bool IsActive() const = 0;

    // Hands every waiting message to the procedure: posted ones first, then the input and window
    // events, then the timer message when its period has passed. Stops early when the stop flag
    // is set. Returns the number of messages delivered.
    virtual int PumpMessages(WindowListener& procedure, const std::atomic<bool>* stop = nullptr) = 0;
    // What the system does with a message nobody handled: Alt+F4 asks to close (a close system
    // command, which in turn becomes the close message). Returns the message's result.
    virtual intptr_t DefaultProc(const WindowMessage& message);
    // Queues a message for the next PumpMessages.
    virtual void PostMessage(uint32_t message, uint32_t wParam, int32_t lParam) = 0;
    // A timer message (wParam = id) from PumpMessages every period; 0 stops it.
    virtual void SetTimer(uint32_t id, uint32_t periodMs) = 0;

    // The last known mouse position in client coordinates. Safe to call from any thread.
    virtual void GetMousePosition(int& x, int& y) const = 0;
    // Whether the mouse is over the client area.
    virtual bool IsMouseInside() const = 0;
    // Keeps mouse messages coming while a button is held outside the window.
    virtual void SetCapture(bool capture) = 0;
    virtual void SetCursor(SystemCursor cursor) = 0;

    virtual void GetClientSize(int& width, int& height) const = 0;
    // The client size a full-screen window would have on this desktop.
    virtual void GetFullScreenClientSize(int& width, int& height) const = 0;
    // The part of the desktop not covered by panels and docks.
    virtual WindowRect GetWorkArea() const = 0;
    // The frame around the client area of a windowed window (zero until the window manager says).
    virtual void GetFrameBorders(int& left, int& top, int& right, int& bottom) const = 0;
    // Outer top-left of the windowed window; moving it sends no message back.
    virtual void SetPosition(int x, int y) = 0;
    virtual void GetPosition(int& x, int& y) const = 0;

    // Keeps the desktop's screen saver off while set.
    virtual void InhibitScreenSaver(bool inhibit) = 0;
    // The backend's own window object (for presenting), null without one.
    virtual void* GetNativeWindow() const = 0;

    // The title bar's text (UTF-8).
    virtual void SetTitle(const std::string& utf8Title);
    // The window's icon from 32-bit ARGB pixels, rows top first; kept for a re-created window.
    virtual void SetIcon(int width, int height, const uint32_t* argbPixels);

    // Where the presenter shows a frame of frameWidth x frameHeight in the client area (set at
    // each present; a new window starts without one). From then on mouse positions, in messages
    // and from GetMousePosition, are reported in the frame's pixels, as a display switched to the
    // frame's mode would report them. Any thread.
    void SetFrameMapping(const WindowRect& shown, int frameWidth, int frameHeight);
    // A client position to the frame pixel under it (unchanged without a mapping).
    void ClientToFrame(int& x, int& y) const;
    // A frame pixel to the client position at its centre: where a script aims to hit that pixel.
    void FrameToClient(int& x, int& y) const;

protected:
    void ClearFrameMapping() { SetFrameMapping(WindowRect(), 0, 0); }

private:
    mutable std::mutex mMappingLock;
    WindowRect mShown;
    int mFrameWidth = 0; // 0: no mapping
    int mFrameHeight = 0;
};

// A new window of the selected backend (headless when plat::IsHeadless()).
std::unique_ptr<Window> CreateWindow();
// A window that exists only as a handle: the invisible second window.
std::unique_ptr<Window> CreateInvisibleWindow();

} // namespace plat
