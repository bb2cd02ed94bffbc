// The program's windows: one interface for the main and the invisible window, with a headless backend.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace plat {

// One input or window event, as the backend hands it to the application.
struct WindowEvent
{
    enum class Type
    {
        Close,       // the user asked to close the window
        MouseMove,   // x, y in client coordinates
        MouseDown,   // x, y and code (click code: 1 left, 2 left double, -1 right, -2 right double, 3 middle)
        MouseUp,     // x, y and code
        MouseWheel,  // code = notches, positive away from the user
        MouseLeave,  // the mouse left the client area
        KeyDown,     // code = virtual-key code
        KeyUp,       // code = virtual-key code
        Char,        // code = character
        FocusGained,
        FocusLost,
    };
    Type type = Type::MouseMove;
    int x = 0;
    int y = 0;
    int code = 0;
};

// Receives the events of PumpEvents on the main thread.
class WindowListener
{
public:
    virtual ~WindowListener() = default;
    virtual void OnWindowEvent(const WindowEvent& event) = 0;
};

// A top-level window. Everything except GetMousePosition runs on the main thread only.
class Window
{
public:
    virtual ~Window() = default;

    // Opens the window with a client area of width x height (UTF-8 title). False on failure.
    virtual bool Create(const std::string& title, int width, int height, bool windowed) = 0;
    // Closes the window; the object can be created again.
    virtual void Destroy() = 0;
    virtual bool IsCreated() const = 0;

    // Shows the window normally and gives it the keyboard focus.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
    virtual bool IsMinimised() const = 0;

    // Hands every waiting event to the listener; stops early when the listener's stop flag is set.
    // Returns the number of events delivered.
    virtual int PumpEvents(WindowListener& listener, const std::atomic<bool>* stop = nullptr) = 0;

    // The last known mouse position in client coordinates. Safe to call from any thread.
    virtual void GetMousePosition(int& x, int& y) const = 0;

    virtual void GetClientSize(int& width, int& height) const = 0;
    // The client size a full-screen window would have on this desktop.
    virtual void GetFullScreenClientSize(int& width, int& height) const = 0;
};

// A new window of the selected backend (headless when plat::IsHeadless()).
std::unique_ptr<Window> CreateWindow();

} // namespace plat
