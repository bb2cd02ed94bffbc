// The SDL2 presenter: with a graphics card the primary goes into a streaming texture that is drawn
// scaled to fit the window (bars where the aspects differ) and shown; where SDL has only a software
// renderer (no graphics card, none accelerated, or a GL driver that rasterises on the processor) the
// changed area is copied straight into the window's own surface, so no second rasteriser draws
// every frame again.
#pragma once

#include "platform/ddraw/FrameScaler.h"
#include "platform/ddraw/Presenter.h"
#include "platform/sys/SteppedClock.h"

#include <string>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace plat {

class Sdl2Presenter : public Presenter
{
public:
    ~Sdl2Presenter() override;
    bool Init(Window* window, int width, int height, bool windowed) override;
    void Shutdown() override;
    bool Present(const PresentFrame& frame) override;
    bool ShowAgain() override;
    void GetPresentationRect(int& x, int& y, int& width, int& height) const override;
    bool ReadBack(std::vector<uint32_t>& pixels, int& width, int& height) override;
    std::string DescribeRoute() const override;
    // Full screen without a renderer that waits, the blanks are kept by the clock: the window
    // system tells no blank of its own to a window surface.
    bool WaitsForVerticalBlank() const override { return mVerticalBlankWait || KeepsBlanksByClock(); }
    void WaitForVerticalBlank(int refreshRate) override;

    // The desktop of the window system (starts SDL's video when needed).
    static bool QueryDesktop(DesktopMode& mode);

    // True when the renderer draws on the processor: SDL's software renderer, or a GL driver that
    // names a software rasteriser (llvmpipe, softpipe, swrast).
    static bool RendersInSoftware(SDL_Renderer* renderer);
    // True when the device folder (/dev) holds a graphics card's nodes: a kernel graphics
    // driver's render node (dri/renderD*) or NVIDIA's own devices (nvidia0, ...). Without one no
    // renderer is made: frames go straight into the window's own surface.
    static bool GraphicsCardPresent(const std::string& devices);

private:
    enum class Route { None, Texture, WindowSurface };

    // Clears the window and draws the texture at the presentation rectangle.
    bool Compose();
    bool MakeTexture(int bitsPerPixel, uint32_t redMask);
    bool PresentTexture(const PresentFrame& frame);
    // Copies (or scales) each changed part into the window's surface and sends those parts on.
    bool PresentToWindowSurface(const PresentFrame& frame, int x0, int y0, int x1, int y1);
    // The changed area through SDL's own conversion (a window surface of another layout); scaled,
    // the whole frame. `shown` is the window area written.
    bool ConvertToWindowSurface(const PresentFrame& frame, SDL_Surface* target, int x0, int y0, int x1, int y1,
                                SDL_Rect& shown);
    // Not on a stepped clock (--fast): a wait for the blank would be game time without an update,
    // and every update is drawn, as headless.
    bool KeepsBlanksByClock() const
    {
        return mRoute != Route::None && !mVerticalBlankWait && !mWindowed && !mDisplayless && !SteppedClockInUse();
    }
    std::string BlankRoute() const
    {
        if (mRoute != Route::None && !mVerticalBlankWait && !mWindowed && !mDisplayless && SteppedClockInUse())
            return ", full screen on a stepped clock, no vertical blank kept";
        if (mDisplayless)
            return ", no display (SDL's " + mVideoDriver + " driver" +
                   (mDisplayFallback.empty() ? "" : ": " + mDisplayFallback) + "), no vertical blank";
        return KeepsBlanksByClock() ? ", full screen at vertical blanks kept by the clock" : "";
    }
    // The window's size in pixels, whichever route is taken.
    void GetOutputSize(int& width, int& height) const;

    Route mRoute = Route::None;
    bool mVerticalBlankWait = false; // the renderer's presents wait for the blank
    double mBlankOrigin = 0.0;       // ms of the program's clock: a blank kept by the clock
    double mLastBlank = -1e300;      // ms: the blank the last frame waited for
    std::string mRendererName;
    bool mGraphicsCard = true; // false: no card found at Init, so no renderer was tried
    std::string mVideoDriver;  // SDL's video driver at Init
    bool mDisplayless = false; // that driver shows nothing (SDL's offscreen or dummy driver)
    std::string mDisplayFallback; // why, though a display was named (VideoStart.h)
    SDL_Surface* mShownSurface = nullptr; // the window surface the last frame went into
    PresentFrame mLastFrame;              // the last frame's pixels (the primary's) and layout
    int mShownWidth = 0, mShownHeight = 0;
    FrameScaler mScaler; // the frame onto the presentation rectangle, window surface route

    Window* mOwner = nullptr; // told where the frame is shown, for its mouse positions
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    uint32_t mTextureFormat = 0;
    uint32_t mWindowId = 0;
    bool mOwnRenderer = false;
    int mWidth = 0;
    int mHeight = 0;
    bool mWindowed = true;
};

} // namespace plat
