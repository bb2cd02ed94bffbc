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
        const int bytes = std::max(frame.bitsPerPixel / 8, 1);
        if (frame.width != mFrameWidth || frame.height != mFrameHeight || frame.bitsPerPixel != mBitsPerPixel ||
            frame.redMask != mMasks[0] || frame.greenMask != mMasks[1] || frame.blueMask != mMasks[2]) {
            // A new size or format starts from opaque black.
            mFrameWidth = frame.width;
            mFrameHeight = frame.height;
            mBitsPerPixel = frame.bitsPerPixel;
            mMasks[0] = frame.redMask;
            mMasks[1] = frame.greenMask;
            mMasks[2] = frame.blueMask;
            mFrame.assign(size_t(std::max(frame.width, 0)) * size_t(std::max(frame.height, 0)) * size_t(bytes), 0);
        }
        const int x0 = std::max(frame.dirtyX, 0);
        const int y0 = std::max(frame.dirtyY, 0);
        const int x1 = std::min(frame.dirtyX + frame.dirtyWidth, frame.width);
        const int y1 = std::min(frame.dirtyY + frame.dirtyHeight, frame.height);
        if (frame.pixels && x1 > x0)
            for (int y = y0; y < y1; ++y)
                std::memcpy(mFrame.data() + (size_t(y) * size_t(frame.width) + size_t(x0)) * size_t(bytes),
                            frame.pixels + size_t(y) * size_t(frame.pitch) + size_t(x0) * size_t(bytes),
                            size_t(x1 - x0) * size_t(bytes));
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
    const PixelLayout layout(mBitsPerPixel, mMasks[0], mMasks[1], mMasks[2]);
    const size_t count = size_t(std::max(mFrameWidth, 0)) * size_t(std::max(mFrameHeight, 0));
    std::vector<uint32_t> argb(count);
    for (size_t i = 0; i < count; ++i)
        argb[i] = layout.ToArgb(layout.Read(mFrame.data(), int(i)));
    return argb;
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
