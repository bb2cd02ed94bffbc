// The display of the application: the screen image the widgets draw on, presenting it, and the
// software cursor.
#pragma once

#include "duzeze/appframework/CriticalSection.h"
#include "duzeze/appframework/NativeDisplay.h"
#include "duzeze/appframework/WidgetManager.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Presenter;
class Window;
} // namespace plat

namespace Kit {

class AppBase;
class Image;
class MemoryImage;



class DDInterface
{
public:
    // Results of InitDisplay.
    enum DisplayResultCode
    {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_3D_FAIL = 7,
    };

    explicit DDInterface(AppBase* app);
    virtual ~DDInterface();

    // (Re)builds the display for the window at the application's size.
    virtual int InitDisplay(plat::Window* window, bool windowed);
    // The image the widget manager draws on (null before InitDisplay).
    MemoryImage* GetScreenImage() { return mScreenImage.get(); }
    // Presents the screen image (all of it when rect is null); false when the present failed.
    virtual bool Redraw(const Rect* rect);
    // Moves the software cursor at once (any thread).
    void SetCursorPos(int x, int y);
    // Sets the software cursor image; true when it changed.
    bool SetCursorImage(Image* image);
    // Gives a full-screen display mode back to the desktop.
    void RestoreDisplayMode();
    // The name of a DisplayResultCode ("RESULT_UNKNOWN" for values without one).
    static std::string ResultCodeName(int result);

    bool IsInitialised() const { return mPresenter != nullptr; }
    plat::Presenter* GetPresenter() { return mPresenter.get(); }

    AppBase* mApp;
    int mWidth = 0;            // display width and height: the drawing surface
    int mHeight = 0;
    int mWindowWidth = 0;      // client size of the window
    int mWindowHeight = 0;
    Rect mPresentationRect;
    int mRefreshRate = 60;
    std::atomic<int> mMillisecondsPerFrame{16}; // frame interval; the cursor thread reads it
    bool mIs3D = false;
    bool mIsWindowed = true;
    CriticalSection mCritSect;
    std::string mErrorString;
    // The pixel layout of the display (8-8-8 here).
    NativeDisplay mNativeDisplay;
    // The software cursor: where it was last drawn and where the next present draws it.
    std::atomic<int> mCursorX{0};
    std::atomic<int> mCursorY{0};
    std::atomic<int> mCursorNewX{0};
    std::atomic<int> mCursorNewY{0};
    Image* mCursorImage = nullptr;

private:
    std::unique_ptr<plat::Presenter> mPresenter;
    std::unique_ptr<MemoryImage> mScreenImage;
};

} // namespace Kit
