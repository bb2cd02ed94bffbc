// The SDL2 window backend.
#include "platform/win/Sdl2Window.h"

#include "platform/sys/Clock.h"
#include "platform/win/CursorMasks.h"
#include "platform/win/VideoStart.h"
#include "platform/win/WindowRepaint.h"

#include <SDL.h>

namespace plat {
namespace {

// Runs a real window on SDL2 and presents it to the program in terms of Windows-style messages.
// PumpMessages takes posted messages first, then polls SDL events, which Translate turns into
// messages for the listener, and finally sends a timer message if one is due. Video is started on
// first need and given back in the destructor, while the SDL window itself may be made and
// destroyed many times under one handle. Positions passed in and out refer to the outer frame,
// whereas SDL places the client area, so the border sizes are added or subtracted on the way.
std::atomic<WindowHandle> gNextHandle{0x100};

// The frame of the last window the window manager decorated: a new window is placed with it
// before its own frame is known.
int gLastBorders[4] = {0, 0, 0, 0};

// Hand and Dragging are listed as a fallback for when SetCursor cannot create the program's own
// shapes.
SDL_SystemCursor SdlCursor(SystemCursor cursor)
{
    switch (cursor) {
    case SystemCursor::Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursor::Dragging:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::IBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::No:
        return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::SizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::SizeNESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursor::SizeNWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::SizeNS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::SizeWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// SDL reads the screen saver hint when video starts, so the hints have to be set before that call.
bool StartVideo()
{
    // The desktop's screen saver stays allowed unless the program asks otherwise.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Full screen on the desktop's own mode does not minimise when another window is chosen.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    return StartSdlVideo();
}

} // namespace

Sdl2Window::Sdl2Window() : mHandle(gNextHandle.fetch_add(4))
{
    mInput.SetWindow(mHandle);
}

Sdl2Window::~Sdl2Window()
{
    // The window and cursors belong to SDL's video subsystem and must be gone before it is quit.
    Destroy();
    if (mVideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Starts video just to learn whether it works. SDL counts subsystem starts, so the quit pairs with
// this start and does not close video for a window holding its own.
bool Sdl2Window::IsAvailable()
{
    if (!StartVideo()) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

// Callable from const queries, which may be the first to need video. A failed start leaves the
// flag false, so the next call tries again.
bool Sdl2Window::EnsureVideo() const
{
    if (!mVideoStarted) mVideoStarted = StartVideo();
    return mVideoStarted;
}

bool Sdl2Window::Create(const std::string& title, int width, int height, bool windowed, int x, int y,
                        bool allowMaximise)
{
    // Drops any former window along with its cursors and timer, so a timer has to be set again
    // after Create.
    Destroy();
    ClearFrameMapping();
    if (!EnsureVideo()) return false;
    // Made hidden, so nothing appears until Show is called.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    int left = SDL_WINDOWPOS_UNDEFINED, top = SDL_WINDOWPOS_UNDEFINED;
    if (windowed) {
        if (allowMaximise) flags |= SDL_WINDOW_RESIZABLE;
        // gLastBorders is in SDL's order: top, left, bottom, right. With a top border of 30 and a
        // left one of 4, a window asked for at 64, 64 gets its client area at 68, 94, which puts
        // the frame's corner at 64, 64.
        left = x + gLastBorders[1];
        top = y + gLastBorders[0];
    } else {
        // Made over the whole display: without a window manager to grow it, a full-screen window
        // keeps the size it was made with while SDL reports the display's.
        SDL_Rect bounds{0, 0, 0, 0};
        // Destroy has cleared mWindow by now, so DisplayIndex gives 0 and full screen opens on the
        // first display. If the bounds cannot be read, the caller's size is kept and SDL chooses
        // the position.
        if (SDL_GetDisplayBounds(DisplayIndex(), &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
            left = bounds.x;
            top = bounds.y;
            width = bounds.w;
            height = bounds.h;
        }
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    mWindow = SDL_CreateWindow(title.c_str(), left, top, width, height, flags);
    if (!mWindow) return false;
    mWindowId = SDL_GetWindowID(mWindow);
    mWindowed = windowed;
    // SetIcon may have run before there was a window, and a recreated window starts without an
    // icon; the stored pixels serve both cases.
    ApplyIcon();
    // Input state and posted messages of the former window must not carry over into the new one.
    mInput.ReleaseAll();
    mPosted.clear();
    return true;
}

void Sdl2Window::SetTitle(const std::string& utf8Title)
{
    if (mWindow) SDL_SetWindowTitle(mWindow, utf8Title.c_str());
}

void Sdl2Window::SetIcon(int width, int height, const uint32_t* argbPixels)
{
    mIconPixels.clear();
    mIconWidth = mIconHeight = 0;
    if (width > 0 && height > 0 && argbPixels) {
        mIconWidth = width;
        mIconHeight = height;
        mIconPixels.assign(argbPixels, argbPixels + size_t(width) * size_t(height));
    }
    ApplyIcon();
}

void Sdl2Window::ApplyIcon()
{
    if (!mWindow || mIconPixels.empty()) return;
    // The surface borrows mIconPixels instead of copying them. SDL_SetWindowIcon makes its own
    // copy, so the surface can be freed right after.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(mIconPixels.data(), mIconWidth, mIconHeight, 32,
                                                              mIconWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(mWindow, surface);
    SDL_FreeSurface(surface);
}

// May be called repeatedly or without a window, as each resource is reset once released. Create
// and the destructor both rely on that. Clearing mWindow also ends a pump in progress before it
// polls another event.
void Sdl2Window::Destroy()
{
    if (mCaptured) {
        SDL_CaptureMouse(SDL_FALSE);
        mCaptured = false;
    }
    for (SDL_Cursor*& cursor : mCursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    if (mWindow) {
        SDL_DestroyWindow(mWindow);
        mWindow = nullptr;
        mWindowId = 0;
    }
    mTimerPeriod = 0;
}

void Sdl2Window::Show(bool activate)
{
    if (!mWindow) return;
    SDL_ShowWindow(mWindow);
    if (activate) SDL_RaiseWindow(mWindow);
    int top = 0, left = 0, bottom = 0, right = 0;
    // Asked after showing, since the window manager adds the frame when the window appears. The
    // sizes are kept for placing the next window in Create.
    if (mWindowed && SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) == 0) {
        gLastBorders[0] = top, gLastBorders[1] = left, gLastBorders[2] = bottom, gLastBorders[3] = right;
    }
}

void Sdl2Window::Hide()
{
    if (mWindow) SDL_HideWindow(mWindow);
}

bool Sdl2Window::IsShown() const
{
    return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_SHOWN);
}

bool Sdl2Window::IsMinimised() const
{
    return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED);
}

void Sdl2Window::Restore()
{
    if (mWindow) SDL_RestoreWindow(mWindow);
}

void Sdl2Window::Raise()
{
    if (mWindow) SDL_RaiseWindow(mWindow);
}

bool Sdl2Window::IsActive() const
{
    return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_INPUT_FOCUS);
}

// Appends the messages for one SDL event to out, possibly none. raw must point to an SDL_Event.
// Events naming another window are dropped, because the queue is shared by all SDL windows of the
// program.
void Sdl2Window::Translate(const void* raw, std::vector<WindowMessage>& out)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    auto push = [&](uint32_t message, uint32_t wParam, int32_t lParam) {
        WindowMessage record;
        record.window = mHandle;
        record.message = message;
        record.wParam = wParam;
        record.lParam = lParam;
        out.push_back(record);
    };
    // The current modifier state, used for text and mouse input; key events below use the
    // modifiers recorded in the event itself.
    const SDL_Keymod mods = SDL_GetModState();
    const bool ctrl = mods & KMOD_CTRL, shift = mods & KMOD_SHIFT, alt = mods & KMOD_ALT;
    switch (event.type) {
    case SDL_QUIT:
        push(WM_CLOSE, 0, 0);
        break;
    case SDL_APP_TERMINATING:
        push(WM_ENDSESSION, 1, 0);
        break;
    case SDL_DISPLAYEVENT:
        push(WM_DISPLAYCHANGE, 32, 0);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID != mWindowId) break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            // What the window lost is shown again from the last frame at once, the bars beside
            // it included (where a closed box stood, say); the program then paints as it will.
            RepaintWindow(mWindow);
            push(WM_PAINT, 0, 0);
            break;
        case SDL_WINDOWEVENT_MOVED:
            push(WM_MOVE, 0, MakeLParam(event.window.data1, event.window.data2));
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Minimising and maximising have events of their own below; without this test they
            // would be reported as SIZE_RESTORED too.
            if (!(SDL_GetWindowFlags(mWindow) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
                push(WM_SIZE, SIZE_RESTORED, MakeLParam(event.window.data1, event.window.data2));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            push(WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED: {
            int w = 0, h = 0;
            SDL_GetWindowSize(mWindow, &w, &h);
            push(WM_SIZE, SIZE_MAXIMIZED, MakeLParam(w, h));
            break;
        }
        case SDL_WINDOWEVENT_RESTORED: {
            int w = 0, h = 0;
            SDL_GetWindowSize(mWindow, &w, &h);
            push(WM_SIZE, SIZE_RESTORED, MakeLParam(w, h));
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            push(WM_ACTIVATEAPP, 1, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            push(WM_ACTIVATEAPP, 0, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            push(WM_CLOSE, 0, 0);
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Window id 0 means SDL had no window with keyboard focus; such keys are accepted here.
        if (event.key.windowID != mWindowId && event.key.windowID != 0) break;
        KeyStroke key;
        key.keycode = event.key.keysym.sym;
        key.scancode = event.key.keysym.scancode;
        key.down = event.type == SDL_KEYDOWN;
        key.repeat = event.key.repeat != 0;
        key.ctrl = event.key.keysym.mod & KMOD_CTRL;
        key.alt = event.key.keysym.mod & KMOD_ALT;
        key.shift = event.key.keysym.mod & KMOD_SHIFT;
        key.numLock = event.key.keysym.mod & KMOD_NUM;
        mInput.Key(key, out);
        break;
    }
    case SDL_TEXTINPUT:
        if (event.text.windowID == mWindowId || event.text.windowID == 0)
            mInput.Text(event.text.text, ctrl, alt, out);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.windowID != mWindowId) break;
    {
        int x = event.motion.x, y = event.motion.y;
        // Maps the client position to frame pixels in place, before it is stored and sent, so
        // GetMousePosition agrees with the message.
        ClientToFrame(x, y);
        mMouseX.store(x);
        mMouseY.store(y);
        mInput.Move(x, y, ctrl, shift, out);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.windowID != mWindowId) break;
        MouseButton button;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            button = MouseButton::Left;
            break;
        case SDL_BUTTON_RIGHT:
            button = MouseButton::Right;
            break;
        case SDL_BUTTON_MIDDLE:
            button = MouseButton::Middle;
            break;
        default:
            // Further mouse buttons yield no message and leave the stored mouse position alone.
            return;
        }
        int x = event.button.x, y = event.button.y;
        ClientToFrame(x, y);
        mMouseX.store(x);
        mMouseY.store(y);
        mInput.Button(button, event.type == SDL_MOUSEBUTTONDOWN, event.button.clicks, x, y, ctrl, shift, out);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (event.wheel.windowID != mWindowId) break;
        int notches = event.wheel.y;
        // SDL reports reversed values under flipped ("natural") scrolling; negating restores the
        // usual sense, so a flipped y of 1 becomes -1.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        // Sent at the last stored mouse position, which is already in frame pixels.
        mInput.Wheel(notches * WHEEL_DELTA, mMouseX.load(), mMouseY.load(), ctrl, shift, out);
        break;
    }
    default:
        break;
    }
}

// Returns the number of messages delivered, or 0 without a window. The listener may destroy the
// window from inside a callback, which is why mWindow is tested again before polling and before
// the timer.
int Sdl2Window::PumpMessages(WindowListener& procedure, const std::atomic<bool>* stop)
{
    if (!mWindow) return 0;
    int delivered = 0;
    std::vector<WindowMessage> batch;
    auto deliver = [&](const WindowMessage& message) {
        procedure.OnWindowMessage(*this, message);
        ++delivered;
    };
    SDL_Event event;
    for (;;) {
        if (stop && stop->load()) return delivered;
        // Posted messages go before the next SDL event. One posted while an event's batch is being
        // delivered waits for the rest of that batch.
        if (!mPosted.empty()) {
            WindowMessage message = mPosted.front();
            // Removed before delivery, so a listener that pumps again does not receive the same
            // message twice.
            mPosted.pop_front();
            deliver(message);
            continue;
        }
        if (!mWindow || !SDL_PollEvent(&event)) break;
        batch.clear();
        Translate(&event, batch);
        for (const WindowMessage& message : batch)
            deliver(message);
    }
    if (mWindow && mTimerPeriod) {
        const uint32_t now = TickCount();
        // The unsigned difference survives a wrap of the tick count. However late the pump runs,
        // one timer message is sent and the next period counts from now.
        if (now - mLastTimer >= mTimerPeriod) {
            mLastTimer = now;
            WindowMessage timer;
            timer.window = mHandle;
            timer.message = WM_TIMER;
            timer.wParam = mTimerId;
            deliver(timer);
        }
    }
    return delivered;
}

// Queues a message for the next turn of the pump. mPosted has no lock, so call this on the thread
// that pumps. Messages posted before a successful Create are discarded by it.
void Sdl2Window::PostMessage(uint32_t message, uint32_t wParam, int32_t lParam)
{
    WindowMessage record;
    record.window = mHandle;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    mPosted.push_back(record);
}

void Sdl2Window::SetTimer(uint32_t id, uint32_t periodMs)
{
    mTimerId = id;
    mTimerPeriod = periodMs;
    // The first timer message is due a full period from here; a period of 0 stops the timer.
    mLastTimer = TickCount();
}

void Sdl2Window::GetMousePosition(int& x, int& y) const
{
    x = mMouseX.load();
    y = mMouseY.load();
}

bool Sdl2Window::IsMouseInside() const
{
    return mWindow && SDL_GetMouseFocus() == mWindow;
}

void Sdl2Window::SetCapture(bool capture)
{
    // Repeated requests do nothing, so SDL is called just when the state changes.
    if (!mWindow || capture == mCaptured) return;
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
    mCaptured = capture;
}

void Sdl2Window::SetCursor(SystemCursor cursor)
{
    mCursor = cursor;
    // None hides the pointer and has to return here, before the value is used as an index into
    // mCursors.
    if (cursor == SystemCursor::None) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // A reference into the cache: a cursor made below is stored there, reused by later calls and
    // freed in Destroy.
    SDL_Cursor*& made = mCursors[int(cursor)];
    if (!made && (cursor == SystemCursor::Hand || cursor == SystemCursor::Dragging)) {
        // The two hands are the program's own.
        const CursorMask& m = cursor == SystemCursor::Hand ? HandCursorMask() : DraggingCursorMask();
        made = SDL_CreateCursor(m.data, m.mask, CursorMask::kSize, CursorMask::kSize, m.hotX, m.hotY);
    }
    if (!made) made = SDL_CreateSystemCursor(SdlCursor(cursor));
    // If no cursor could be made, the previous shape stays, but the pointer is still shown again
    // in case None had hidden it.
    if (made) SDL_SetCursor(made);
    SDL_ShowCursor(SDL_ENABLE);
}

// Falls back to display 0 without a window or when SDL reports an error with a negative index.
int Sdl2Window::DisplayIndex() const
{
    const int index = mWindow ? SDL_GetWindowDisplayIndex(mWindow) : 0;
    return index < 0 ? 0 : index;
}

void Sdl2Window::GetClientSize(int& width, int& height) const
{
    width = height = 0;
    if (mWindow) SDL_GetWindowSize(mWindow, &width, &height);
}

// Works before any window exists, starting video if needed. Both sizes stay 0 when video or the
// display mode is unavailable.
void Sdl2Window::GetFullScreenClientSize(int& width, int& height) const
{
    width = height = 0;
    if (!EnsureVideo()) return;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(DisplayIndex(), &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
}

WindowRect Sdl2Window::GetWorkArea() const
{
    SDL_Rect bounds{0, 0, 0, 0};
    if (!EnsureVideo()) return WindowRect{};
    // Where the usable area is unknown, the display's whole bounds serve instead, panels included.
    if (SDL_GetDisplayUsableBounds(DisplayIndex(), &bounds) != 0)
        SDL_GetDisplayBounds(DisplayIndex(), &bounds);
    return WindowRect{bounds.x, bounds.y, bounds.w, bounds.h};
}

void Sdl2Window::GetFrameBorders(int& left, int& top, int& right, int& bottom) const
{
    left = top = right = bottom = 0;
    // SDL takes the borders as top, left, bottom, right, unlike this method's parameters. Without
    // a window or in full screen they stay 0.
    if (mWindow && mWindowed) SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right);
}

void Sdl2Window::SetPosition(int x, int y)
{
    if (!mWindow || !mWindowed) return;
    int left = 0, top = 0, right = 0, bottom = 0;
    GetFrameBorders(left, top, right, bottom);
    // x and y name the frame's corner: 100, 100 with a left border of 4 and a top one of 30 puts
    // the client area at 104, 130. GetPosition subtracts the same borders, so the two agree.
    SDL_SetWindowPosition(mWindow, x + left, y + top);
}

void Sdl2Window::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (!mWindow) return;
    SDL_GetWindowPosition(mWindow, &x, &y);
    int left = 0, top = 0, right = 0, bottom = 0;
    GetFrameBorders(left, top, right, bottom);
    x -= left;
    y -= top;
}

// Acts on SDL's video as a whole, not on this window, so the last call from any window decides.
void Sdl2Window::InhibitScreenSaver(bool inhibit)
{
    if (inhibit)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

} // namespace plat
