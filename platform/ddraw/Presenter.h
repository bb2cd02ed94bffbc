// Puts finished frames on the screen: one interface, with a headless backend that keeps the last frame.
#pragma once

#include <cstdint>
#include <memory>

namespace plat {

class Window;

class Presenter
{
public:
    virtual ~Presenter() = default;

    // Prepares presenting into the window for frames of width x height. False on failure.
    virtual bool Init(Window* window, int width, int height, bool windowed) = 0;
    virtual void Shutdown() = 0;

    // Shows a frame of 32-bit ARGB pixels (pitch in pixels). False when the frame could not be shown.
    virtual bool Present(const uint32_t* pixels, int width, int height, int pitch) = 0;

    // The screen's refresh rate in Hz.
    virtual int GetRefreshRate() const = 0;
    // Where the frame appears in the window's client area.
    virtual void GetPresentationRect(int& x, int& y, int& width, int& height) const = 0;
};

// A new presenter of the selected backend (headless when plat::IsHeadless()).
std::unique_ptr<Presenter> CreatePresenter();

} // namespace plat
