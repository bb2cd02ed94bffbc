// The SDL2 presenter: the primary goes into a streaming texture that is drawn scaled to fit the
// window (bars where the aspects differ) and shown.
#pragma once

#include "platform/ddraw/Presenter.h"

struct SDL_Renderer;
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
    void GetPresentationRect(int& x, int& y, int& width, int& height) const override;
    bool ReadBack(std::vector<uint32_t>& pixels, int& width, int& height) override;

    // The desktop of the window system (starts SDL's video when needed).
    static bool QueryDesktop(DesktopMode& mode);

private:
    // Clears the window and draws the texture at the presentation rectangle.
    bool Compose();
    bool MakeTexture(int bitsPerPixel, uint32_t redMask);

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
