// The display of the application: the DirectDraw-like device, the primary and draw surfaces, the
// screen image the widgets draw on, presenting it, and the software cursor.
#pragma once

#include "duzeze/appframework/core/CriticalSection.h"
#include "duzeze/appframework/core/Ratio.h"
#include "duzeze/appframework/core/Rect.h"
#include "duzeze/appframework/graphics/NativeDisplay.h"
#include "duzeze/appframework/graphics/SaturationTable.h"

#include "platform/ddraw/DirectDraw.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace plat {
class Presenter;
class Window;
} // namespace plat

namespace Kit {

class DisplayHost;
class D3DInterface;
class D3DTester;
class DDImage;
class Image;
class MemoryImage;

// Set when the screen's masks are ordered blue < green < red; written by every surface creation.
extern std::atomic<bool> gDisplayRgbOrder;

class DDInterface : public NativeDisplay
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

    explicit DDInterface(DisplayHost* app);
    virtual ~DDInterface();
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // (Re)builds the whole display for the window; every call first releases what the last built.
    virtual int InitDisplay(plat::Window* window, bool windowed);
    // The name of a DisplayResultCode ("RESULT_UNKNOWN" for values without one).
    static std::string ResultCodeName(int result);
    // True for a failure code: the last error becomes "step: NAME" and goes to the debugger output.
    bool CheckResult(plat::HRESULT result, const char* step);
    // The image the widget manager draws on (null before InitDisplay).
    DDImage* GetScreenImage() { return mScreenImage; }
    // A surface of the description (always the first-version interface), refused unless the screen
    // is 16 or 32 bits deep.
    plat::HRESULT CreateSurface(plat::DDSURFACEDESC2* desc, plat::IDirectDrawSurface** surface);
    // Chooses the surface frames are drawn into and makes the screen image on it.
    void UseVideoMemoryDrawSurface(bool videoMemory);
    // Runs the 3-D capability test once; true when it ran in this call.
    bool DecideOn3D(plat::Window* window);
    void AddImage(DDImage* image);
    void RemoveImage(DDImage* image);
    // Drops the 3-D renderer's texture data of the image.
    void RemoveTextureData(MemoryImage* image);
    // Releases everything InitDisplay built.
    void Cleanup();
    // Writes zeros over every row of the surface.
    void ClearSurface(plat::IDirectDrawSurface* surface);

    // Presents the draw buffer (all of it when rect is null); false when the present failed.
    virtual bool Redraw(const Rect* rect);
    // Presents the whole draw buffer where it differs from the frame shown last (the main loop's
    // frames: an unchanged frame presents nothing); false when the present failed.
    bool RedrawChanges();
    // Sets the software cursor image; true when it changed.
    bool SetCursorImage(Image* image);
    // Records the mouse position and moves the drawn cursor on the screen (cursor thread).
    void SetCursorPos(int x, int y);
    void DrawCursor(plat::IDirectDrawSurface* target, bool screenCoordinates);
    void RestoreCursorArea(plat::IDirectDrawSurface* target, bool screenCoordinates);
    void MoveCursor(plat::IDirectDrawSurface* target, bool screenCoordinates, int x, int y);
    // Shows what the cursor thread drew on the primary since the last present (main thread).
    void PresentPending();
    // Gives a full-screen display mode back to the desktop.
    void RestoreDisplayMode();

    bool IsInitialised() const { return mInitialised; }
    plat::Presenter* GetPresenter();
    // Starts the 3-D renderer on the draw surface; false with the renderer's error text.
    virtual bool Init3DRenderer(std::string& errorText);
    // Whether ratio a is narrower than ratio b, by the display's integer test.
    static bool IsNarrower(const Ratio& a, const Ratio& b);
    // The cursor rectangle of a position, and its visible and area parts inside the clip rectangle.
    void CursorParts(int x, int y, const Rect& clip, Rect& visible, Rect& area) const;

    DisplayHost* mApp;
    D3DInterface* mD3DInterface = nullptr; // owned, made by the constructor
    D3DTester* mTester = nullptr;          // owned, made by the first DecideOn3D that tests
    bool mIs3D = false;
    CriticalSection mCritSect;
    std::atomic<bool> mInRedraw{false};
    plat::IDirectDraw* mDD = nullptr;
    plat::IDirectDraw7* mDD7 = nullptr;
    plat::IDirectDrawSurface* mPrimarySurface = nullptr;
    plat::IDirectDrawSurface* mVideoMemorySurface = nullptr;
    plat::IDirectDrawSurface* mDrawSurface = nullptr;
    int mWidth = 0; // the draw buffer
    int mHeight = 0;
    Ratio mAspect;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    Ratio mDesktopAspect;
    bool mIsPillarBoxed = false;
    int mDisplayWidth = 0; // full screen: the display mode; windowed: the client area
    int mDisplayHeight = 0;
    Ratio mDisplayAspect;
    int mWindowWidth = 0; // the client area
    int mWindowHeight = 0;
    Rect mPresentationRect;
    int mRequestedBpp = 0;
    int mRefreshRate = 60;
    std::atomic<int> mMillisecondsPerFrame{16}; // the cursor thread reads it
    // Presents wait for the vertical blank (a presenter that does not cannot time smooth updates).
    bool mPresentWaitsForVerticalBlank = true;
    std::unique_ptr<SaturationTable> mRedAddTable;
    std::unique_ptr<SaturationTable> mGreenAddTable;
    std::unique_ptr<SaturationTable> mBlueAddTable;
    bool mInitialised = false;
    plat::Window* mWindow = nullptr;
    bool mIsWindowed = true;
    DDImage* mScreenImage = nullptr; // owned
    std::set<DDImage*> mDDImageSet;
    bool mVideoMemoryDrawing = false;
    // The software cursor.
    // The primary may differ from the screen beyond the parts the screen's frames drew (the cursor
    // moved on it, a present failed): the next present compares everything.
    bool mPrimaryTouched = true;
    Rect mLastPresentCursor; // where the last present drew the cursor
    int mCursorWidth = 80;
    int mCursorHeight = 80;
    std::atomic<int> mCursorNewX{0}; // the latest mouse position
    std::atomic<int> mCursorNewY{0};
    std::atomic<int> mCursorX{0}; // where the cursor is drawn
    std::atomic<int> mCursorY{0};
    Image* mCursorImage = nullptr;
    bool mCursorDrawn = false;
    plat::IDirectDrawSurface* mOldCursorAreaSurface = nullptr;
    plat::IDirectDrawSurface* mNewCursorAreaSurface = nullptr;
    DDImage* mOldCursorAreaImage = nullptr; // owned
    DDImage* mNewCursorAreaImage = nullptr; // owned
    std::string mErrorString;
    // The verdict of the 3-D capability test, once it ran.
    bool mTestRan = false;
    std::string mTestFailureReason;
    std::string mTestWarning;

private:
    int InitDisplayLocked(plat::Window* window, bool windowed);
    int CreateDrawSurfaceAndClipper(plat::Window* window, const std::string& mode);
    bool ReadPixelFormat();
    plat::HRESULT BlitCursor(plat::IDirectDrawSurface* dest, const Rect& destRect,
                             plat::IDirectDrawSurface* src, const Rect& srcRect);
    void SaveUnderCursor(plat::IDirectDrawSurface* target, plat::IDirectDrawSurface* into, Rect& visible,
                         Rect& area, bool& saved);
    Rect ScreenRect();
    // Redraw's work; `changesOnly` writes and presents only what differs from the shown frame.
    bool PresentDrawBuffer(const Rect* rect, bool changesOnly);
    // Where the cursor picture may lie on the screen.
    Rect CursorBox() const;
    // For QUORVALE_CHECK_KEPT_FRAMES: says on stderr where the primary differs from `from`.
    void CheckPresented(plat::IDirectDrawSurface* from);

    plat::DirectDrawCreateExProc mDirectDrawCreateEx = nullptr;
    plat::DirectDrawCreateProc mDirectDrawCreate = nullptr;
};

} // namespace Kit
