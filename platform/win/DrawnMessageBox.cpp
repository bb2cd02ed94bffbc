// The program's own message box: laid out to fit the display, drawn with the system font into a
// window's surface, and run in a loop of its own in this process (no copy of the program).
#include "platform/win/DrawnMessageBox.h"

#include "platform/sys/TextCodec.h"
#include "platform/win/MessageBox.h"
#include "platform/win/VideoStart.h"
#include "platform/win/WindowRepaint.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace plat {
namespace {

constexpr int kTextPixels = 14;
constexpr int kIconPixels = 22;
constexpr uint32_t kBackground = 0xF0F0F0;
constexpr uint32_t kTextColour = 0x101010;
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonPressed = 0xCCE4F7;
constexpr uint32_t kButtonBorder = 0xADADAD;
constexpr uint32_t kFocusBorder = 0x0078D7;

std::atomic<bool> gQuitRequested{false};

uint32_t Mix(uint32_t dst, uint32_t src, double coverage)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double d = double((dst >> shift) & 0xFF), s = double((src >> shift) & 0xFF);
        out |= uint32_t(std::lround(d + (s - d) * coverage)) << shift;
    }
    return out;
}

void FillRect(std::vector<uint32_t>& px, int pitch, int height, const BoxRect& r, uint32_t rgb)
{
    for (int y = std::max(0, r.y); y < std::min(height, r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(pitch, r.x + r.w); ++x)
            px[size_t(y) * size_t(pitch) + size_t(x)] = rgb;
}

void FrameRect(std::vector<uint32_t>& px, int pitch, int height, const BoxRect& r, int thickness,
               uint32_t rgb)
{
    FillRect(px, pitch, height, BoxRect{r.x, r.y, r.w, thickness}, rgb);
    FillRect(px, pitch, height, BoxRect{r.x, r.y + r.h - thickness, r.w, thickness}, rgb);
    FillRect(px, pitch, height, BoxRect{r.x, r.y, thickness, r.h}, rgb);
    FillRect(px, pitch, height, BoxRect{r.x + r.w - thickness, r.y, thickness, r.h}, rgb);
}

// The icon's disc colour, its sign and the sign's colour.
void IconLook(unsigned iconFlags, uint32_t& disc, std::wstring& sign, uint32_t& ink)
{
    switch (iconFlags & 0xF0) {
    case MB_ICONERROR:
        disc = 0xC42B1C, sign = L"\u00D7", ink = 0xFFFFFF;
        break;
    case MB_ICONWARNING:
        disc = 0xF2C811, sign = L"!", ink = 0x101010;
        break;
    case MB_ICONQUESTION:
        disc = 0x1E6FD9, sign = L"?", ink = 0xFFFFFF;
        break;
    default:
        disc = 0x1E6FD9, sign = L"i", ink = 0xFFFFFF;
        break;
    }
}

// Draws text centred in a rectangle, clipped to it.
void DrawCentred(SystemFont& font, std::vector<uint32_t>& px, int pitch, int height, const BoxRect& r,
                 const std::wstring& text, uint32_t rgb)
{
    const int w = font.MeasureText(text);
    const int h = font.GetMetrics().height;
    font.DrawText(px.data(), pitch, height, pitch, r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, text, rgb,
                  ClipBox{r.x, r.y, r.x + r.w, r.y + r.h});
}

// Pushes the box's pixels into its window.
void Present(SDL_Window* window, std::vector<uint32_t>& pixels, int w, int h)
{
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) return;
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
    if (!source) return;
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(window);
}

// An event of another of the program's windows, which cannot draw while the box is up: what the
// box uncovers there, or a restore or resize, is shown again from the window's last frame at once,
// and the event is kept for the program's own loop after the box (its size, focus, a paint), each
// expose once.
void KeepForTheProgram(const SDL_Event& event, std::vector<SDL_Event>& kept)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        RepaintWindow(SDL_GetWindowFromID(event.window.windowID));
        break;
    default:
        break;
    }
    if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
        for (const SDL_Event& earlier : kept)
            if (earlier.window.windowID == event.window.windowID &&
                earlier.window.event == SDL_WINDOWEVENT_EXPOSED)
                return;
    kept.push_back(event);
}

// The next event within `ms` milliseconds, polled for: a wait would be woken by an event SDL
// sends to the newest window, the box's own, and the one it sends as the box is answered can reach
// the server after the window is gone, an error that ends the program when SDL's video stops.
bool NextEvent(SDL_Event& event, int ms)
{
    for (int waited = 0;; waited += 5) {
        if (SDL_PollEvent(&event)) return true;
        if (waited >= ms) return false;
        SDL_Delay(5);
    }
}

int ButtonAt(const MessageBoxLayout& layout, int x, int y)
{
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const BoxRect& r = layout.buttons[i];
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return int(i);
    }
    return -1;
}

// A hint set for the life of the object, then put back as it was.
class ScopedHint
{
public:
    ScopedHint(const char* name, const char* value) : mName(name)
    {
        const char* old = SDL_GetHint(name);
        mHad = old != nullptr;
        if (old) mOld = old;
        SDL_SetHint(name, value);
    }
    ~ScopedHint() { SDL_SetHint(mName, mHad ? mOld.c_str() : nullptr); }

private:
    const char* mName;
    bool mHad = false;
    std::string mOld;
};

} // namespace

bool BoxFonts::Usable() const
{
    return text && icon && !text->GetFaceFile().empty() && !icon->GetFaceFile().empty();
}

BoxFonts MakeBoxFonts()
{
    BoxFonts fonts;
    FontRequest request;
    request.face = "Sans";
    request.pixelHeight = kTextPixels;
    fonts.text = GetFontEngine().CreateFont(request);
    request.pixelHeight = kIconPixels;
    request.bold = true;
    fonts.icon = GetFontEngine().CreateFont(request);
    return fonts;
}

MessageBoxLayout LayoutBox(const BoxRequest& request, const BoxRect& usable, BoxFonts& fonts)
{
    std::vector<std::string> labels;
    for (const BoxButton& button : request.buttons)
        labels.push_back(button.label);
    SystemFont& font = *fonts.text;
    return LayoutMessageBox(
        request.text, labels, (request.iconFlags & 0xF0) != 0, usable,
        [&font](const std::string& utf8) { return font.MeasureText(Utf8ToWide(utf8)); },
        font.GetMetrics().height + 2);
}

std::vector<uint32_t> RenderMessageBox(const MessageBoxLayout& layout, const BoxRequest& request,
                                       BoxFonts& fonts, size_t focused, int pressed)
{
    const int w = std::max(1, layout.box.w), h = std::max(1, layout.box.h);
    std::vector<uint32_t> px(size_t(w) * size_t(h), kBackground);
    if (layout.icon.w > 0) {
        uint32_t disc = 0, ink = 0;
        std::wstring sign;
        IconLook(request.iconFlags, disc, sign, ink);
        const double cx = layout.icon.x + layout.icon.w / 2.0, cy = layout.icon.y + layout.icon.h / 2.0;
        const double radius = layout.icon.w / 2.0;
        for (int y = layout.icon.y; y < layout.icon.y + layout.icon.h && y < h; ++y)
            for (int x = layout.icon.x; x < layout.icon.x + layout.icon.w && x < w; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius;
                const double coverage = std::clamp(0.5 - d, 0.0, 1.0);
                uint32_t& p = px[size_t(y) * size_t(w) + size_t(x)];
                p = Mix(p, disc, coverage);
            }
        DrawCentred(*fonts.icon, px, w, h, layout.icon, sign, ink);
    }
    const ClipBox all{0, 0, w, h};
    for (size_t i = 0; i < layout.lines.size(); ++i)
        fonts.text->DrawText(px.data(), w, h, w, layout.textX, layout.textY + int(i) * layout.lineHeight,
                             Utf8ToWide(layout.lines[i]), kTextColour, all);
    for (size_t i = 0; i < layout.buttons.size() && i < request.buttons.size(); ++i) {
        const BoxRect& r = layout.buttons[i];
        FillRect(px, w, h, r, int(i) == pressed ? kButtonPressed : kButtonFace);
        if (i == focused)
            FrameRect(px, w, h, r, 2, kFocusBorder);
        else
            FrameRect(px, w, h, r, 1, kButtonBorder);
        DrawCentred(*fonts.text, px, w, h, r, Utf8ToWide(request.buttons[i].label), kTextColour);
    }
    return px;
}

BoxRequest ClassicBoxRequest(const std::string& caption, const std::string& text, unsigned flags)
{
    BoxRequest request;
    request.caption = caption;
    request.text = text;
    request.iconFlags = flags & 0xF0;
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        request.buttons = {{"OK", IDOK}, {"Cancel", IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        request.buttons = {{"Abort", IDABORT}, {"Retry", IDRETRY}, {"Ignore", IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        request.buttons = {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}};
        break;
    case MB_YESNO:
        request.buttons = {{"Yes", IDYES}, {"No", IDNO}};
        break;
    case MB_RETRYCANCEL:
        request.buttons = {{"Retry", IDRETRY}, {"Cancel", IDCANCEL}};
        break;
    default:
        request.buttons = {{"OK", IDOK}};
        break;
    }
    // The default button is the first unless the flags name another.
    request.defaultButton = (flags >> 8) & 0x0F;
    if (request.defaultButton >= request.buttons.size()) request.defaultButton = 0;
    // Escape answers Cancel, or No, or the only button; a box without any of them answers OK.
    request.escapeAnswer = request.buttons.size() == 1 ? request.buttons[0].answer : IDOK;
    for (const int escape : {IDNO, IDCANCEL})
        for (const BoxButton& button : request.buttons)
            if (button.answer == escape) request.escapeAnswer = escape;
    return request;
}

BoxState StartBox(const BoxRequest& request)
{
    BoxState state;
    state.focused = request.buttons.empty() ? 0 : std::min(request.defaultButton, request.buttons.size() - 1);
    state.answer = request.escapeAnswer;
    return state;
}

void PressBoxKey(BoxState& state, const BoxRequest& request, BoxKey key)
{
    const size_t count = request.buttons.size();
    if (state.answered || count == 0) return;
    switch (key) {
    case BoxKey::Enter:
        state.answer = request.buttons[std::min(request.defaultButton, count - 1)].answer;
        state.answered = true;
        break;
    case BoxKey::Escape:
        state.answer = request.escapeAnswer;
        state.answered = true;
        break;
    case BoxKey::Space:
        state.answer = request.buttons[std::min(state.focused, count - 1)].answer;
        state.answered = true;
        break;
    case BoxKey::Next:
        state.focused = (state.focused + 1) % count;
        break;
    case BoxKey::Previous:
        state.focused = (state.focused + count - 1) % count;
        break;
    }
}

void PressBoxMouse(BoxState& state, const MessageBoxLayout& layout, int x, int y)
{
    if (state.answered) return;
    state.pressed = ButtonAt(layout, x, y);
    if (state.pressed >= 0) state.focused = size_t(state.pressed);
}

void ReleaseBoxMouse(BoxState& state, const BoxRequest& request, const MessageBoxLayout& layout, int x, int y)
{
    if (state.answered || state.pressed < 0) return;
    if (ButtonAt(layout, x, y) == state.pressed && size_t(state.pressed) < request.buttons.size()) {
        state.answer = request.buttons[size_t(state.pressed)].answer;
        state.answered = true;
    }
    state.pressed = -1;
}

bool QuitRequestedInBox()
{
    return gQuitRequested.load();
}

bool ShowDrawnMessageBox(void* ownerSdlWindow, const BoxRequest& request, int& answer)
{
    if (request.buttons.empty()) return false;
    if (gQuitRequested.load()) {
        answer = request.escapeAnswer;
        return true;
    }
    if (!StartSdlVideo(1)) return false;
    bool keepVideo = false;
    struct VideoUse
    {
        bool& keep;
        ~VideoUse()
        {
            if (!keep) StopSdlVideo();
        }
    } videoUse{keepVideo};
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || IsDisplaylessVideoDriver(driver)) return false;
    BoxFonts fonts = MakeBoxFonts();
    if (!fonts.Usable()) {
        // No box without a face to draw it with (and none of a forked copy of the program, as
        // SDL's own box on X11 is): the text goes to stderr as a headless run writes it, and the
        // box answers as Escape would.
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            std::fprintf(stderr, "no font could be found for message boxes: they are written to stderr "
                                 "and answered as Escape would answer them\n");
        std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
        std::fflush(stderr);
        answer = request.escapeAnswer;
        return true;
    }

    auto* owner = static_cast<SDL_Window*>(ownerSdlWindow);
    int display = owner ? SDL_GetWindowDisplayIndex(owner) : 0;
    if (display < 0) display = 0;
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        if (SDL_GetDisplayBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return false;
    const MessageBoxLayout layout =
        LayoutBox(request, BoxRect{usable.x, usable.y, usable.w, usable.h}, fonts);

    // The box alone on the screen (a box at start, before the main window) may be closed without
    // that counting as the program's quit; a dialog to the window manager.
    ScopedHint lastWindow(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    ScopedHint windowType(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    SDL_Window* window = SDL_CreateWindow(request.caption.c_str(), layout.box.x, layout.box.y, layout.box.w,
                                          layout.box.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window) return false;
    if (owner) SDL_SetWindowModalFor(window, owner);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    const Uint32 id = SDL_GetWindowID(window);
    std::fprintf(stderr, "message box: %s\n", request.caption.c_str());
    std::fflush(stderr);

    BoxState state = StartBox(request);
    bool redraw = true, quit = false;
    // The program's own windows' events while the box is up, for its loop after the box.
    std::vector<SDL_Event> kept;
    while (!state.answered) {
        if (redraw) {
            std::vector<uint32_t> pixels =
                RenderMessageBox(layout, request, fonts, state.focused, state.pressed);
            Present(window, pixels, layout.box.w, layout.box.h);
            redraw = false;
        }
        SDL_Event event;
        // A quit request arrives as SDL_QUIT from SDL's signal handler at the next pump.
        if (!NextEvent(event, 200)) continue;
        switch (event.type) {
        case SDL_QUIT:
            quit = true;
            PressBoxKey(state, request, BoxKey::Escape);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != id) {
                KeepForTheProgram(event, kept);
                break;
            }
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                PressBoxKey(state, request, BoxKey::Escape);
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       event.window.event == SDL_WINDOWEVENT_SHOWN ||
                       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                redraw = true;
            }
            break;
        case SDL_KEYDOWN: {
            // The box is modal: keys count wherever the window manager sent them.
            const SDL_Keycode key = event.key.keysym.sym;
            const size_t focusedBefore = state.focused;
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
                PressBoxKey(state, request, BoxKey::Enter);
            else if (key == SDLK_ESCAPE)
                PressBoxKey(state, request, BoxKey::Escape);
            else if (key == SDLK_SPACE)
                PressBoxKey(state, request, BoxKey::Space);
            else if (key == SDLK_RIGHT || (key == SDLK_TAB && !(event.key.keysym.mod & KMOD_SHIFT)))
                PressBoxKey(state, request, BoxKey::Next);
            else if (key == SDLK_LEFT || key == SDLK_TAB)
                PressBoxKey(state, request, BoxKey::Previous);
            if (state.focused != focusedBefore) redraw = true;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.windowID != id || event.button.button != SDL_BUTTON_LEFT) break;
            PressBoxMouse(state, layout, event.button.x, event.button.y);
            redraw = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID != id || event.button.button != SDL_BUTTON_LEFT || state.pressed < 0)
                break;
            ReleaseBoxMouse(state, request, layout, event.button.x, event.button.y);
            redraw = true;
            break;
        default:
            break;
        }
    }
    for (SDL_Event& event : kept)
        SDL_PushEvent(&event);
    SDL_DestroyWindow(window);
    if (quit) {
        // The request goes on to the program's own loop, which ends the run as it does on a quit
        // anywhere else; SDL's events stay started so that it waits in the queue for that loop.
        gQuitRequested.store(true);
        keepVideo = true;
        SDL_Event again{};
        again.type = SDL_QUIT;
        SDL_PushEvent(&again);
        std::fprintf(stderr, "a quit request came while the message box \"%s\" was up: the program ends\n",
                     request.caption.c_str());
        std::fflush(stderr);
    }
    answer = state.answer;
    return true;
}

} // namespace plat
