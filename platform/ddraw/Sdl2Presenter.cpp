// The SDL2 presenter.
#include "platform/ddraw/Sdl2Presenter.h"

#include "platform/ddraw/PixelLayout.h"
#include "platform/sys/Clock.h"
#include "platform/win/VideoStart.h"
#include "platform/win/Window.h"
#include "platform/win/WindowRepaint.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace plat {
namespace {

double ClockMilliseconds()
{
    return double(GetClock().NowMicros()) / 1000.0;
}

} // namespace

Sdl2Presenter::~Sdl2Presenter()
{
    Shutdown();
}

bool Sdl2Presenter::Init(Window* window, int width, int height, bool windowed)
{
    Shutdown();
    mOwner = window;
    mWindow = window ? static_cast<SDL_Window*>(window->GetNativeWindow()) : nullptr;
    if (!mWindow || width <= 0 || height <= 0) return false;
    mWidth = width;
    mHeight = height;
    mWindowed = windowed;
    mBlankOrigin = ClockMilliseconds();
    mLastBlank = -1e300;
    // SDL's stand-in drivers for a machine without a display show nothing: no blank to keep.
    const char* driver = SDL_GetCurrentVideoDriver();
    mVideoDriver = driver ? driver : "";
    mDisplayless = IsDisplaylessVideoDriver(mVideoDriver);
    mDisplayFallback = mDisplayless ? DisplayFallbackReason() : std::string();
    mWindowId = SDL_GetWindowID(mWindow);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    mRenderer = SDL_GetRenderer(mWindow);
    mOwnRenderer = false;
    // Without a graphics card every renderer SDL could make draws in software, and trying its GL
    // one loads the driver's software rasteriser (tens of megabytes) only to put it aside.
    mGraphicsCard = mRenderer || GraphicsCardPresent("/dev");
    if (!mRenderer && mGraphicsCard) {
        // Presents wait for the vertical blank where the driver offers it, else they go without.
        mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!mRenderer) mRenderer = SDL_CreateRenderer(mWindow, -1, 0);
        mOwnRenderer = mRenderer != nullptr;
    }
    SDL_RendererInfo info{};
    if (mRenderer && SDL_GetRendererInfo(mRenderer, &info) == 0 && info.name) mRendererName = info.name;
    if (mRenderer && (!mOwnRenderer || !RendersInSoftware(mRenderer))) {
        mRoute = Route::Texture;
        mVerticalBlankWait = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        SetWindowRepaint(mWindow, GetGeneration(), [this] { return ShowAgain(); });
        return true;
    }
    // Only a software renderer: frames go into the window's own surface. SDL is told not to back
    // that surface with a renderer's texture, which would bring the software rasteriser back.
    if (mRenderer) SDL_DestroyRenderer(mRenderer);
    mRenderer = nullptr;
    mOwnRenderer = false;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(mWindow)) {
        mWindow = nullptr;
        mWindowId = 0;
        return false;
    }
    mRoute = Route::WindowSurface;
    SetWindowRepaint(mWindow, GetGeneration(), [this] { return ShowAgain(); });
    return true;
}

void Sdl2Presenter::WaitForVerticalBlank(int refreshRate)
{
    if (!KeepsBlanksByClock()) return;
    const double now = ClockMilliseconds();
    const double period = 1000.0 / double(std::max(refreshRate, 1));
    double blank = now + UntilNextBlank(now, mBlankOrigin, refreshRate);
    // One frame a blank, as a flip shows them: a frame that comes at the blank the last one went
    // to (a sleep's rounding may leave the clock a hair before it) waits for the next one, and the
    // sleep is rounded up, never ending before its blank.
    if (blank < mLastBlank + period / 2) blank = mLastBlank + period;
    mLastBlank = blank;
    const double wait = blank - now;
    if (wait > 0.0) GetClock().SleepMicros(uint64_t(std::ceil(wait * 1000.0)));
}

bool Sdl2Presenter::RendersInSoftware(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return true;
    if ((info.flags & SDL_RENDERER_SOFTWARE) || !(info.flags & SDL_RENDERER_ACCELERATED)) return true;
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
    // The GL renderer leaves its context current: ask the driver what draws.
    using GetStringFn = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (!name) return false;
    const std::string text(reinterpret_cast<const char*>(name));
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (text.find(software) != std::string::npos) return true;
    return false;
}

bool Sdl2Presenter::GraphicsCardPresent(const std::string& devices)
{
    std::error_code error;
    // A kernel graphics driver's render node (a display-only driver, such as a virtual machine's
    // frame buffer, has a card node but none), and the devices of the one vendor driver that
    // may go without.
    for (const auto& entry : std::filesystem::directory_iterator(devices + "/dri", error)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    }
    for (const auto& entry : std::filesystem::directory_iterator(devices, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("nvidia", 0) == 0 && std::isdigit(static_cast<unsigned char>(name[6])))
            return true;
    }
    return false;
}

std::string Sdl2Presenter::DescribeRoute() const
{
    switch (mRoute) {
    case Route::Texture:
        return "texture through the " + mRendererName + " renderer" +
               (mVerticalBlankWait ? ", waiting for the vertical blank" : "") + BlankRoute();
    case Route::WindowSurface: {
        SDL_Surface* surface = mWindow ? SDL_GetWindowSurface(mWindow) : nullptr;
        const std::string why = !mGraphicsCard          ? "no graphics card, no renderer made"
                                : mRendererName.empty() ? "no renderer draws in software"
                                                        : mRendererName + " draws in software";
        return std::string("window surface") + (surface ? std::string(" ") + SDL_GetPixelFormatName(surface->format->format) : "") +
               " (" + why + ")" + BlankRoute();
    }
    case Route::None:
        break;
    }
    return "none";
}

void Sdl2Presenter::Shutdown()
{
    // Renderer and texture go with the window when it was closed first; else they are ours to free.
    if (mWindow) ClearWindowRepaint(mWindow, GetGeneration());
    mLastFrame = PresentFrame();
    const bool windowAlive = mWindow && mWindowId != 0 && SDL_GetWindowFromID(mWindowId) == mWindow &&
                             SDL_GetRenderer(mWindow) == mRenderer;
    if (windowAlive && mRenderer && mOwnRenderer) {
        SDL_DestroyRenderer(mRenderer); // its textures with it
    } else if (windowAlive && mTexture) {
        SDL_DestroyTexture(mTexture);
    }
    mTexture = nullptr;
    mTextureFormat = 0;
    mRenderer = nullptr;
    mOwnRenderer = false;
    mWindow = nullptr;
    mWindowId = 0;
    mRoute = Route::None;
    mVerticalBlankWait = false;
    mRendererName.clear();
    mGraphicsCard = true;
    mShownSurface = nullptr;
    mShownWidth = mShownHeight = 0;
}

bool Sdl2Presenter::MakeTexture(int bitsPerPixel, uint32_t redMask)
{
    uint32_t format = SDL_PIXELFORMAT_UNKNOWN;
    if (bitsPerPixel == 32)
        format = SDL_PIXELFORMAT_RGB888;
    else if (bitsPerPixel == 16)
        format = redMask == 0x7C00 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
    else
        format = SDL_PIXELFORMAT_RGB888; // other depths are converted first
    if (mTexture && format == mTextureFormat) return true;
    if (mTexture) SDL_DestroyTexture(mTexture);
    mTexture = SDL_CreateTexture(mRenderer, format, SDL_TEXTUREACCESS_STREAMING, mWidth, mHeight);
    mTextureFormat = mTexture ? format : 0;
    return mTexture != nullptr;
}

bool Sdl2Presenter::Present(const PresentFrame& frame)
{
    if (mRoute == Route::None || !frame.pixels || frame.width != mWidth || frame.height != mHeight) return false;
    const int x0 = std::max(frame.dirtyX, 0);
    const int y0 = std::max(frame.dirtyY, 0);
    const int x1 = std::min(frame.dirtyX + frame.dirtyWidth, frame.width);
    const int y1 = std::min(frame.dirtyY + frame.dirtyHeight, frame.height);
    if (!(mRoute == Route::Texture ? PresentTexture(frame) : PresentToWindowSurface(frame, x0, y0, x1, y1)))
        return false;
    mLastFrame.pixels = frame.pixels;
    mLastFrame.width = frame.width;
    mLastFrame.height = frame.height;
    mLastFrame.pitch = frame.pitch;
    mLastFrame.bitsPerPixel = frame.bitsPerPixel;
    mLastFrame.redMask = frame.redMask;
    mLastFrame.greenMask = frame.greenMask;
    mLastFrame.blueMask = frame.blueMask;
    return true;
}

bool Sdl2Presenter::ShowAgain()
{
    if (mRoute == Route::None || !mLastFrame.pixels || SDL_GetWindowFromID(mWindowId) != mWindow)
        return false;
    if (mRoute == Route::Texture) {
        // The texture keeps the frame; the window is drawn again at its size now, bars and all.
        if (!mTexture || !Compose()) return false;
        SDL_RenderPresent(mRenderer);
        return true;
    }
    // The window's surface keeps what was shown, bars and all, until the window is resized: it is
    // sent whole; a new surface gets the whole frame.
    SDL_Surface* target = SDL_GetWindowSurface(mWindow);
    if (!target) return false;
    if (target == mShownSurface && target->w == mShownWidth && target->h == mShownHeight)
        return SDL_UpdateWindowSurface(mWindow) == 0;
    PresentFrame whole = mLastFrame;
    whole.dirtyX = whole.dirtyY = 0;
    whole.dirtyWidth = whole.width;
    whole.dirtyHeight = whole.height;
    whole.areaCount = 0;
    return PresentToWindowSurface(whole, 0, 0, whole.width, whole.height);
}

namespace {

// The SDL pixel format of a frame's pixels; unknown for depths SDL is not given directly.
uint32_t FrameFormat(const PresentFrame& frame)
{
    if (frame.bitsPerPixel == 32) return SDL_PIXELFORMAT_RGB888;
    if (frame.bitsPerPixel == 16) return frame.redMask == 0x7C00 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
    return SDL_PIXELFORMAT_UNKNOWN;
}

// The changed area of a frame of another depth as 32-bit pixels, rows of (x1 - x0).
std::vector<uint32_t> ConvertArea(const PresentFrame& frame, int x0, int y0, int x1, int y1)
{
    const PixelLayout layout(frame.bitsPerPixel, frame.redMask, frame.greenMask, frame.blueMask);
    const int w = x1 - x0;
    std::vector<uint32_t> rows(size_t(w) * size_t(y1 - y0));
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = frame.pixels + size_t(y) * size_t(frame.pitch);
        for (int x = x0; x < x1; ++x)
            rows[size_t(y - y0) * size_t(w) + size_t(x - x0)] = layout.ToArgb(layout.Read(row, x));
    }
    return rows;
}

} // namespace

bool Sdl2Presenter::PresentTexture(const PresentFrame& frame)
{
    if (!mRenderer || !MakeTexture(frame.bitsPerPixel, frame.redMask)) return false;
    FrameArea areas[PresentFrame::kMaxAreas];
    const int count = frame.ChangedAreas(areas);
    for (int i = 0; i < count; ++i) {
        const FrameArea& a = areas[i];
        const SDL_Rect area{a.x, a.y, a.width, a.height};
        if (FrameFormat(frame) != SDL_PIXELFORMAT_UNKNOWN) {
            const int bytes = frame.bitsPerPixel / 8;
            const uint8_t* start = frame.pixels + size_t(a.y) * size_t(frame.pitch) + size_t(a.x) * size_t(bytes);
            if (SDL_UpdateTexture(mTexture, &area, start, frame.pitch) != 0) return false;
        } else {
            const std::vector<uint32_t> rows = ConvertArea(frame, a.x, a.y, a.x + a.width, a.y + a.height);
            if (SDL_UpdateTexture(mTexture, &area, rows.data(), area.w * 4) != 0) return false;
        }
    }
    if (!Compose()) return false;
    SDL_RenderPresent(mRenderer);
    return true;
}

bool Sdl2Presenter::PresentToWindowSurface(const PresentFrame& frame, int x0, int y0, int x1, int y1)
{
    SDL_Surface* target = SDL_GetWindowSurface(mWindow);
    if (!target) return false;
    int x = 0, y = 0, w = 0, h = 0;
    GetPresentationRect(x, y, w, h);
    if (mOwner) mOwner->SetFrameMapping(WindowRect{x, y, w, h}, mWidth, mHeight);
    // A new or resized window surface holds nothing of ours yet: bars and the whole frame again.
    const bool fresh = target != mShownSurface || target->w != mShownWidth || target->h != mShownHeight;
    FrameArea areas[PresentFrame::kMaxAreas];
    int count = frame.ChangedAreas(areas);
    if (fresh) {
        areas[0] = FrameArea{0, 0, mWidth, mHeight};
        count = 1;
    }
    if (count == 0) return true;
    if (fresh && (x > 0 || y > 0 || w < target->w || h < target->h) &&
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0)) != 0)
        return false;
    // Pixels of the window's own layout are copied or scaled here, part by part; others go through SDL.
    const bool sameLayout = frame.bitsPerPixel == 32 && target->format->BytesPerPixel == 4 &&
                            target->format->Rmask == frame.redMask && target->format->Gmask == frame.greenMask &&
                            target->format->Bmask == frame.blueMask;
    const bool inside = x >= 0 && y >= 0 && x + w <= target->w && y + h <= target->h;
    SDL_Rect shown[PresentFrame::kMaxAreas];
    int shownCount = 0;
    if (sameLayout && inside) {
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
        auto* corner = static_cast<uint8_t*>(target->pixels) + size_t(y) * size_t(target->pitch) + size_t(x) * 4;
        const bool scaled = w != mWidth || h != mHeight;
        if (scaled && !mScaler.IsPreparedFor(mWidth, mHeight, w, h)) mScaler.Prepare(mWidth, mHeight, w, h);
        for (int i = 0; i < count; ++i) {
            const FrameArea& a = areas[i];
            if (scaled) {
                int dx = 0, dy = 0, dw = 0, dh = 0;
                mScaler.DestinationOf(a.x, a.y, a.x + a.width, a.y + a.height, dx, dy, dw, dh);
                if (dw <= 0 || dh <= 0) continue;
                mScaler.Scale(frame.pixels, frame.pitch, corner, target->pitch, dx, dy, dx + dw, dy + dh);
                shown[shownCount++] = SDL_Rect{x + dx, y + dy, dw, dh};
                continue;
            }
            for (int row = a.y; row < a.y + a.height; ++row)
                std::memcpy(corner + size_t(row) * size_t(target->pitch) + size_t(a.x) * 4,
                            frame.pixels + size_t(row) * size_t(frame.pitch) + size_t(a.x) * 4, size_t(a.width) * 4);
            shown[shownCount++] = SDL_Rect{x + a.x, y + a.y, a.width, a.height};
        }
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    } else {
        if (fresh) {
            x0 = y0 = 0;
            x1 = mWidth;
            y1 = mHeight;
        }
        if (!ConvertToWindowSurface(frame, target, x0, y0, x1, y1, shown[0])) return false;
        shownCount = shown[0].w > 0 && shown[0].h > 0 ? 1 : 0;
    }
    if (fresh) {
        shown[0] = SDL_Rect{0, 0, target->w, target->h};
        shownCount = 1;
    }
    if (shownCount > 0 && SDL_UpdateWindowSurfaceRects(mWindow, shown, shownCount) != 0) return false;
    mShownSurface = target;
    mShownWidth = target->w;
    mShownHeight = target->h;
    return true;
}

bool Sdl2Presenter::ConvertToWindowSurface(const PresentFrame& frame, SDL_Surface* target, int x0, int y0, int x1,
                                           int y1, SDL_Rect& shown)
{
    int x = 0, y = 0, w = 0, h = 0;
    GetPresentationRect(x, y, w, h);
    const bool scaled = w != mWidth || h != mHeight;
    if (scaled) {
        x0 = y0 = 0;
        x1 = mWidth;
        y1 = mHeight;
    }
    if (x1 <= x0 || y1 <= y0) {
        shown = SDL_Rect{x, y, 0, 0};
        return true;
    }
    std::vector<uint32_t> converted;
    SDL_Surface* source = nullptr;
    if (FrameFormat(frame) != SDL_PIXELFORMAT_UNKNOWN) {
        source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(frame.pixels), frame.width, frame.height,
                                                    frame.bitsPerPixel, frame.pitch, FrameFormat(frame));
    } else {
        converted = ConvertArea(frame, x0, y0, x1, y1);
        source = SDL_CreateRGBSurfaceWithFormatFrom(converted.data(), x1 - x0, y1 - y0, 32, (x1 - x0) * 4,
                                                    SDL_PIXELFORMAT_ARGB8888);
    }
    if (!source) return false;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    const SDL_Rect from = converted.empty() ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{0, 0, x1 - x0, y1 - y0};
    bool ok = true;
    shown = SDL_Rect{x + x0, y + y0, x1 - x0, y1 - y0};
    if (!scaled) {
        SDL_Rect to = shown;
        ok = SDL_BlitSurface(source, &from, target, &to) == 0;
    } else {
        // The whole frame scaled into the presentation rectangle.
        shown = SDL_Rect{x, y, w, h};
        SDL_Rect to = shown;
        ok = (source->format->format == target->format->format && SDL_SoftStretchLinear(source, &from, target, &to) == 0) ||
             SDL_BlitScaled(source, &from, target, &to) == 0;
    }
    SDL_FreeSurface(source);
    return ok;
}

void Sdl2Presenter::GetOutputSize(int& width, int& height) const
{
    width = height = 0;
    if (mRoute == Route::Texture && mRenderer) {
        SDL_GetRendererOutputSize(mRenderer, &width, &height);
    } else if (mWindow) {
        SDL_GetWindowSizeInPixels(mWindow, &width, &height);
    }
}

bool Sdl2Presenter::Compose()
{
    int x = 0, y = 0, w = 0, h = 0;
    GetPresentationRect(x, y, w, h);
    if (mOwner) mOwner->SetFrameMapping(WindowRect{x, y, w, h}, mWidth, mHeight);
    const SDL_Rect dest{x, y, w, h};
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    SDL_RenderClear(mRenderer);
    return SDL_RenderCopy(mRenderer, mTexture, nullptr, &dest) == 0;
}

bool Sdl2Presenter::ReadBack(std::vector<uint32_t>& pixels, int& width, int& height)
{
    width = height = 0;
    if (mRoute == Route::WindowSurface) {
        SDL_Surface* surface = mWindow ? SDL_GetWindowSurface(mWindow) : nullptr;
        if (!surface || surface != mShownSurface) return false;
        width = surface->w;
        height = surface->h;
        pixels.assign(size_t(width) * size_t(height), 0);
        if (SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                              SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0)
            return false;
    } else {
        if (!mRenderer || !mTexture || SDL_GetRendererOutputSize(mRenderer, &width, &height) != 0) return false;
        // The back buffer is drawn again as the last present drew it, and read before it is shown.
        if (!Compose()) return false;
        pixels.assign(size_t(width) * size_t(height), 0);
        if (SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0)
            return false;
        SDL_RenderPresent(mRenderer);
    }
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    return true;
}

void Sdl2Presenter::GetPresentationRect(int& x, int& y, int& width, int& height) const
{
    int ww = 0, wh = 0;
    GetOutputSize(ww, wh);
    PlaceFrame(mWindowed, mWidth, mHeight, ww, wh, x, y, width, height);
}

bool Sdl2Presenter::QueryDesktop(DesktopMode& mode)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !StartSdlVideo()) return false;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
    mode.width = desktop.w;
    mode.height = desktop.h;
    // A 24-bit X visual keeps its pixels in 32-bit words: the desktop counts as 32 bits deep.
    mode.bitsPerPixel = SDL_BYTESPERPIXEL(desktop.format) * 8;
    mode.refreshRate = desktop.refresh_rate;
    return true;
}

} // namespace plat
