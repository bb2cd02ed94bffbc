// The headless presenter: counts presents and keeps a copy of the screen for tests. The copy is
// kept in the surface's own pixel format; only reading it back converts it. Full screen (or in a
// window of another size) the frame is placed in the window's client area as the SDL2 presenter
// places it, and the window maps mouse positions through that placement.
#pragma once

#include "platform/ddraw/Presenter.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace plat {

class NullPresenter : public Presenter
{
public:
    bool Init(Window* window, int width, int height, bool windowed) override;
    void Shutdown() override {}
    bool Present(const PresentFrame& frame) override;
    void GetPresentationRect(int& x, int& y, int& width, int& height) const override;
    bool ReadBack(std::vector<uint32_t>& pixels, int& width, int& height) override;

    int GetPresentCount() const { return mPresentCount.load(); }
    // The screen as presented so far (width x height ARGB pixels, opaque, no padding): every
    // present copies its changed area over it.
    std::vector<uint32_t> GetLastFrame(int& width, int& height) const;
    // The changed area of the last present, and the parts it was sent in.
    void GetLastDirtyRect(int& x, int& y, int& width, int& height) const;
    std::vector<FrameArea> GetLastAreas() const;
    // Makes the next presents fail (as a lost surface does) until cleared.
    void SetFailPresents(bool fail) { mFail.store(fail); }
    // The client area as a screen would show it: the presented frame scaled into the
    // presentation rectangle (each pixel from the frame pixel under it), black around it.
    std::vector<uint32_t> GetShownPicture(int& width, int& height) const;

private:
    void GetClientSize(int& width, int& height) const;

    Window* mWindow = nullptr; // its client size places the frame; told where it is shown
    bool mWindowed = true;
    int mWidth = 0;
    int mHeight = 0;
    std::atomic<int> mPresentCount{0};
    std::atomic<bool> mFail{false};
    mutable std::mutex mFrameLock;
    std::vector<uint8_t> mFrame; // rows of mFrameWidth pixels in the frame's format, no padding
    int mFrameWidth = 0;
    int mFrameHeight = 0;
    int mBitsPerPixel = 32;
    uint32_t mMasks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    int mDirty[4] = {0, 0, 0, 0};
    std::vector<FrameArea> mAreas;
};

} // namespace plat
