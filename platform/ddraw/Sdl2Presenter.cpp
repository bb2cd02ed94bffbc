// The SDL2 presenter.
#include "platform/ddraw/Sdl2Presenter.h"

#include "platform/ddraw/PixelLayout.h"
#include "platform/win/Window.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace plat {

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
    mWindowId = SDL_GetWindowID(mWindow);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    mRenderer = SDL_GetRenderer(mWindow);
    mOwnRenderer = false;
    if (!mRenderer) {
        // Presents wait for the vertical blank where the driver offers it, else they go without.
        mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!mRenderer) mRenderer = SDL_CreateRenderer(mWindow, -1, 0);
        if (!mRenderer) mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
        mOwnRenderer = mRenderer != nullptr;
    }
    return mRenderer != nullptr;
}

void Sdl2Presenter::Shutdown()
{
    // Renderer and texture go with the window when it was closed first; else they are ours to free.
    const bool windowAlive = mWindow && mWindowId != 0 && SDL_GetWindowFromID(mWindowId) == mWindow &&
                             SDL_GetRenderer(mWindow) == mRenderer;
    if (windowAlive && mOwnRenderer) {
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
    if (!mRenderer || !frame.pixels || frame.width != mWidth || frame.height != mHeight) return false;
    if (!MakeTexture(frame.bitsPerPixel, frame.redMask)) return false;
    const int x0 = std::max(frame.dirtyX, 0);
    const int y0 = std::max(frame.dirtyY, 0);
    const int x1 = std::min(frame.dirtyX + frame.dirtyWidth, frame.width);
    const int y1 = std::min(frame.dirtyY + frame.dirtyHeight, frame.height);
    if (x1 > x0 && y1 > y0) {
        const SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
        if (frame.bitsPerPixel == 32 || frame.bitsPerPixel == 16) {
            const int bytes = frame.bitsPerPixel / 8;
            const uint8_t* start =
                frame.pixels + size_t(y0) * size_t(frame.pitch) + size_t(x0) * size_t(bytes);
            if (SDL_UpdateTexture(mTexture, &area, start, frame.pitch) != 0) return false;
        } else {
            const PixelLayout layout(frame.bitsPerPixel, frame.redMask, frame.greenMask, frame.blueMask);
            std::vector<uint32_t> rows(size_t(area.w) * size_t(area.h));
            for (int y = y0; y < y1; ++y) {
                const uint8_t* row = frame.pixels + size_t(y) * size_t(frame.pitch);
                for (int x = x0; x < x1; ++x)
                    rows[size_t(y - y0) * size_t(area.w) + size_t(x - x0)] =
                        layout.ToArgb(layout.Read(row, x));
            }
            if (SDL_UpdateTexture(mTexture, &area, rows.data(), area.w * 4) != 0) return false;
        }
    }
    if (!Compose()) return false;
    SDL_RenderPresent(mRenderer);
    return true;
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
    if (!mRenderer || !mTexture || SDL_GetRendererOutputSize(mRenderer, &width, &height) != 0) return false;
    // The back buffer is drawn again as the last present drew it, and read before it is shown.
    if (!Compose()) return false;
    pixels.assign(size_t(width) * size_t(height), 0);
    if (SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0)
        return false;
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    SDL_RenderPresent(mRenderer);
    return true;
}

void Sdl2Presenter::GetPresentationRect(int& x, int& y, int& width, int& height) const
{
    int ww = 0, wh = 0;
    if (mRenderer) SDL_GetRendererOutputSize(mRenderer, &ww, &wh);
    if (mWindowed && ww == mWidth && wh == mHeight) {
        x = y = 0;
        width = mWidth;
        height = mHeight;
        return;
    }
    FitRect(mWidth, mHeight, ww, wh, x, y, width, height);
}

bool Sdl2Presenter::QueryDesktop(DesktopMode& mode)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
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
