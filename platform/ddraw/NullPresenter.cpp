// The headless presenter.
#include "platform/ddraw/NullPresenter.h"

#include <cstring>

namespace plat {

bool NullPresenter::Init(Window*, int width, int height, bool)
{
    mWidth = width;
    mHeight = height;
    return true;
}

bool NullPresenter::Present(const uint32_t* pixels, int width, int height, int pitch)
{
    if (mFail.load())
        return false;
    {
        std::lock_guard<std::mutex> lock(mFrameLock);
        mFrameWidth = width;
        mFrameHeight = height;
        mFrame.resize(size_t(width) * size_t(height));
        if (pixels)
            for (int y = 0; y < height; ++y)
                std::memcpy(&mFrame[size_t(y) * size_t(width)], pixels + size_t(y) * size_t(pitch),
                            size_t(width) * sizeof(uint32_t));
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

std::vector<uint32_t> NullPresenter::GetLastFrame(int& width, int& height) const
{
    std::lock_guard<std::mutex> lock(mFrameLock);
    width = mFrameWidth;
    height = mFrameHeight;
    return mFrame;
}

} // namespace plat
