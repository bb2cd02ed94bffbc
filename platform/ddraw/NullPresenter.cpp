// The headless presenter.
#include "platform/ddraw/NullPresenter.h"

#include "platform/ddraw/PixelLayout.h"

#include <algorithm>
#include <cstring>

namespace plat {

bool NullPresenter::Init(Window*, int width, int height, bool)
{
    mWidth = width;
    mHeight = height;
    return true;
}

bool NullPresenter::Present(const PresentFrame& frame)
{
    if (mFail.load()) return false;
    {
        std::lock_guard<std::mutex> lock(mFrameLock);
        if (frame.width != mFrameWidth || frame.height != mFrameHeight) {
            mFrameWidth = frame.width;
            mFrameHeight = frame.height;
            mFrame.assign(size_t(std::max(frame.width, 0)) * size_t(std::max(frame.height, 0)), 0xFF000000u);
        }
        const int x0 = std::max(frame.dirtyX, 0);
        const int y0 = std::max(frame.dirtyY, 0);
        const int x1 = std::min(frame.dirtyX + frame.dirtyWidth, frame.width);
        const int y1 = std::min(frame.dirtyY + frame.dirtyHeight, frame.height);
        const PixelLayout layout(frame.bitsPerPixel, frame.redMask, frame.greenMask, frame.blueMask);
        if (frame.pixels)
            for (int y = y0; y < y1; ++y) {
                const uint8_t* row = frame.pixels + size_t(y) * size_t(frame.pitch);
                for (int x = x0; x < x1; ++x)
                    mFrame[size_t(y) * size_t(frame.width) + size_t(x)] = layout.ToArgb(layout.Read(row, x));
            }
        mDirty[0] = x0;
        mDirty[1] = y0;
        mDirty[2] = std::max(x1 - x0, 0);
        mDirty[3] = std::max(y1 - y0, 0);
    }
    mPresentCount.fetch_add(1);
    return true;
}

void NullPresenter::GetPresentationRect(int& x, int& y, int& width, int& height) const
{
    x = 0;
    y = 0;
    width = mWidth;
    height = mHeight;
}

bool NullPresenter::ReadBack(std::vector<uint32_t>& pixels, int& width, int& height)
{
    pixels = GetLastFrame(width, height);
    return !pixels.empty();
}

std::vector<uint32_t> NullPresenter::GetLastFrame(int& width, int& height) const
{
    std::lock_guard<std::mutex> lock(mFrameLock);
    width = mFrameWidth;
    height = mFrameHeight;
    return mFrame;
}

void NullPresenter::GetLastDirtyRect(int& x, int& y, int& width, int& height) const
{
    std::lock_guard<std::mutex> lock(mFrameLock);
    x = mDirty[0];
    y = mDirty[1];
    width = mDirty[2];
    height = mDirty[3];
}

} // namespace plat
