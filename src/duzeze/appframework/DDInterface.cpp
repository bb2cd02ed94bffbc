// The display over the platform presenter.
#include "duzeze/appframework/DDInterface.h"

#include "duzeze/appframework/AppBase.h"
#include "duzeze/appframework/MemoryImage.h"
#include "platform/ddraw/Presenter.h"

namespace Kit {

DDInterface::DDInterface(AppBase* app) : mApp(app) {}

DDInterface::~DDInterface()
{
    mScreenImage.reset();
    if (mPresenter)
        mPresenter->Shutdown();
}

int DDInterface::InitDisplay(plat::Window* window, bool windowed)
{
    std::lock_guard<CriticalSection> lock(mCritSect);
    // A rebuild shuts the old presenter down before a new one is started on the window.
    if (mPresenter) {
        mPresenter->Shutdown();
        mPresenter.reset();
    }
    mScreenImage.reset();
    mErrorString.clear();
    mIsWindowed = windowed;

    mWidth = mApp->mWidth;
    mHeight = mApp->mHeight;
    mWindowWidth = mWidth;
    mWindowHeight = mHeight;

    std::unique_ptr<plat::Presenter> presenter = plat::CreatePresenter();
    // The new presenter stays local until Init succeeds. On failure mPresenter and mScreenImage
    // remain null, so IsInitialised() is false and Redraw returns false, although the sizes and
    // mIsWindowed already hold the new values.
    if (!presenter->Init(window, mWidth, mHeight, windowed)) {
        mErrorString = "The frame presenter could not be started";
        return RESULT_DD_CREATE_FAIL;
    }
    int x = 0, y = 0, w = 0, h = 0;
    presenter->GetPresentationRect(x, y, w, h);
    mPresentationRect = Rect(x, y, w, h);
    mRefreshRate = presenter->GetRefreshRate();
    // A rate of zero or less falls back to 60, which also keeps the division below from dividing
    // by zero. The interval is cut to whole milliseconds: 60 gives 16, 144 gives 6.
    if (mRefreshRate <= 0)
        mRefreshRate = 60;
    mMillisecondsPerFrame = 1000 / mRefreshRate;
    mPresenter = std::move(presenter);

    mScreenImage = std::make_unique<MemoryImage>(mApp);
    mScreenImage->CreateBlank(mWidth, mHeight);
    return RESULT_OK;
}

bool DDInterface::Redraw(const Rect*)
{
    std::lock_guard<CriticalSection> lock(mCritSect);
    if (!mPresenter || !mScreenImage)
        return false;
    // The requested position becomes the drawn one just before the present, under the same lock
    // that SetCursorPos takes.
    mCursorX.store(mCursorNewX.load());
    mCursorY.store(mCursorNewY.load());
    const uint32_t* pixels = mScreenImage->GetPixels();
    if (!pixels)
        return false;
    return mPresenter->Present(pixels, mScreenImage->mWidth, mScreenImage->mHeight, mScreenImage->mWidth);
}

void DDInterface::SetCursorPos(int x, int y)
{
    std::lock_guard<CriticalSection> lock(mCritSect);
    // Both pairs are set, so the next Redraw copies the same position and the cursor does not
    // jump.
    mCursorNewX.store(x);
    mCursorNewY.store(y);
    mCursorX.store(x);
    mCursorY.store(y);
}

bool DDInterface::SetCursorImage(Image* image)
{
    std::lock_guard<CriticalSection> lock(mCritSect);
    // Compares pointers, not pixels: passing the same Image after changing its contents returns
    // false.
    if (image == mCursorImage)
        return false;
    mCursorImage = image;
    return true;
}

void DDInterface::RestoreDisplayMode()
{
    std::lock_guard<CriticalSection> lock(mCritSect);
    // The presenter is shut down but not released, so IsInitialised() still returns true until
    // InitDisplay replaces it.
    if (mPresenter)
        mPresenter->Shutdown();
}

std::string DDInterface::ResultCodeName(int result)
{
    switch (result) {
    case RESULT_OK:
        return "RESULT_OK";
    case RESULT_FAIL:
        return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL:
        return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL:
        return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL:
        return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL:
        return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH:
        return "RESULT_INVALID_COLORDEPTH";
    default:
        return "RESULT_UNKNOWN";
    }
}

} // namespace Kit
