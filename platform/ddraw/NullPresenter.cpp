// The headless presenter.
#include "platform/ddraw/NullPresenter.h"

#include "platform/ddraw/PixelLayout.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cstring>

namespace plat {

// Stands in for a screen with a byte buffer that successive presents build up. Init stores the
// window, the frame size and the windowed flag; a present then copies its changed parts into the
// buffer in the frame's own pixel format, tells the window where the frame lies and is counted.
// Readers turn the buffer into ARGB through PixelLayout, and GetShownPicture also scales it into
// the client area. The buffer, its format and the last changed areas are shared under mFrameLock,
// while the values from Init are read without it.
bool NullPresenter::Init(Window* window, int width, int height, bool windowed)
{
    mWindow = window;
    mWindowed = windowed;
    mWidth = width;
    mHeight = height;
    return true;
}

void NullPresenter::GetClientSize(int& width, int& height) const
{
    // The size given to Init stands in when there is no window or it is not created yet.
    width = mWidth;
    height = mHeight;
    if (mWindow && mWindow->IsCreated()) mWindow->GetClientSize(width, height);
}

bool NullPresenter::Present(const PresentFrame& frame)
{
    // A forced failure returns before anything changes: the copy, the last areas and the count
    // stay as they were.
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
        FrameArea areas[PresentFrame::kMaxAreas];
        // A frame without pixels copies nothing, yet still counts as a present. ChangedAreas has
        // cut the parts to the frame, so the row copies below stay inside the buffer.
        const int count = frame.pixels ? frame.ChangedAreas(areas) : 0;
        mAreas.assign(areas, areas + count);
        for (int i = 0; i < count; ++i) {
            const FrameArea& a = areas[i];
            // The source steps by its pitch and the copy by the bare row width, since the copy has
            // no padding.
            for (int y = a.y; y < a.y + a.height; ++y)
                std::memcpy(mFrame.data() + (size_t(y) * size_t(frame.width) + size_t(a.x)) * size_t(bytes),
                            frame.pixels + size_t(y) * size_t(frame.pitch) + size_t(a.x) * size_t(bytes),
                            size_t(a.width) * size_t(bytes));
        }
        mDirty[0] = x0;
        mDirty[1] = y0;
        mDirty[2] = std::max(x1 - x0, 0);
        mDirty[3] = std::max(y1 - y0, 0);
    }
    // The mapping is set after mFrameLock is released, so the window is not called with the lock
    // held.
    if (mWindow) {
        WindowRect shown;
        GetPresentationRect(shown.x, shown.y, shown.width, shown.height);
        mWindow->SetFrameMapping(shown, mWidth, mHeight);
    }
    mPresentCount.fetch_add(1);
    return true;
}

void NullPresenter::GetPresentationRect(int& x, int& y, int& width, int& height) const
{
    int clientWidth = 0, clientHeight = 0;
    GetClientSize(clientWidth, clientHeight);
    PlaceFrame(mWindowed, mWidth, mHeight, clientWidth, clientHeight, x, y, width, height);
}

std::vector<uint32_t> NullPresenter::GetShownPicture(int& width, int& height) const
{
    int frameWidth = 0, frameHeight = 0;
    const std::vector<uint32_t> frame = GetLastFrame(frameWidth, frameHeight);
    GetClientSize(width, height);
    int x0 = 0, y0 = 0, w = 0, h = 0;
    GetPresentationRect(x0, y0, w, h);
    std::vector<uint32_t> shown(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0xFF000000u);
    if (frame.empty() || w <= 0 || h <= 0) return shown;
    for (int y = std::max(y0, 0); y < std::min(y0 + h, height); ++y) {
        // Maps a shown row back to the frame row under it, in 64 bits so the product cannot
        // overflow. With 480 rows shown in 960, row 959 gives 959 * 480 / 960 = 479, the last one.
        const int fy = int(int64_t(y - y0) * frameHeight / h);
        for (int x = std::max(x0, 0); x < std::min(x0 + w, width); ++x)
            shown[size_t(y) * size_t(width) + size_t(x)] =
                frame[size_t(fy) * size_t(frameWidth) + size_t(int64_t(x - x0) * frameWidth / w)];
    }
    return shown;
}

bool NullPresenter::ReadBack(std::vector<uint32_t>& pixels, int& width, int& height)
{
    pixels = GetLastFrame(width, height);
    // Fails while the copy is empty, as it is before the first present.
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
    // Without padding the whole buffer reads as one long row, so a single index reaches every
    // pixel.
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

std::vector<FrameArea> NullPresenter::GetLastAreas() const
{
    std::lock_guard<std::mutex> lock(mFrameLock);
    return mAreas;
}

} // namespace plat
