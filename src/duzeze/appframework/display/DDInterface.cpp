// The display: set-up of the DirectDraw-like device and its surfaces, presenting and the software
// cursor.
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/core/MemoryTracker.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/display/FrameRecord.h"

#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/display/D3DInterface.h"
#include "duzeze/appframework/display/D3DTester.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DirectXErrorString.h"
#include "duzeze/appframework/display/DisplayHost.h"
#include "duzeze/appframework/graphics/Graphics.h"

#include "platform/ddraw/Presenter.h"
#include "platform/sys/DebugOutput.h"
#include "platform/sys/ModuleTable.h"

#include <cstdio>
#include <mutex>

namespace Kit {

// Sets up the DirectDraw device and carries each drawn frame to the screen with a software cursor
// on top. InitDisplay builds the primary surface, the draw surface, the two cursor buffers and the
// screen image, and must succeed before a present does anything, because PresentDrawBuffer tests
// mInitialised. Redraw and RedrawChanges both end in PresentDrawBuffer, while SetCursorPos paints
// straight onto the primary between frames. Those paths share the cursor position, the saved
// pixels beneath the cursor and the mCursorDrawn flag, guarded by mCritSect. Methods holding that
// lock call others that take it again, so it has to be re-enterable by the same thread.
std::atomic<bool> gDisplayRgbOrder{false};

namespace detail {

// Clears the caller's pointer after the release, so a second call on the same member does nothing.
template <typename T> void ReleaseInterface(T*& p)
{
    if (p) p->Release();
    p = nullptr;
}

// Turns position and size into edges, with right and bottom exclusive: x 10 and width 20 give left
// 10 and right 30.
plat::DDRect ToDDRect(const Rect& r)
{
    return plat::DDRect{r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight};
}

// Scans upward from bit 0, so 0xF800 gives 11. A zero mask also gives 0, the same answer as a mask
// with bit 0 set, so callers must test for zero themselves.
int LowestSetBit(uint32_t mask)
{
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i)) return i;
    return 0;
}

} // namespace detail

// Looks up both creation entry points but creates no device; InitDisplayLocked later prefers the
// Ex one and falls back to the plain one. The pixel format fields stay zero until ReadPixelFormat
// fills them from a real primary surface.
DDInterface::DDInterface(DisplayHost* app) : mApp(app)
{
    mD3DInterface = KIT_NEW D3DInterface();
    mBitsPerPixel = 0;
    mRedMask = mGreenMask = mBlueMask = 0;
    mRedBits = mGreenBits = mBlueBits = 0;
    mRedShift = mGreenShift = mBlueShift = 0;
    mRefreshRate = 60;
    mMillisecondsPerFrame = 1000 / 60;
    const plat::ModuleHandle module = plat::LoadModule("ddraw.dll");
    mDirectDrawCreate =
        reinterpret_cast<plat::DirectDrawCreateProc>(plat::GetModuleProc(module, "DirectDrawCreate"));
    mDirectDrawCreateEx =
        reinterpret_cast<plat::DirectDrawCreateExProc>(plat::GetModuleProc(module, "DirectDrawCreateEx"));
}

// Cleanup has to run before mD3DInterface is deleted, because it calls into that object to drop
// the 3-D side first. The tester survives Cleanup and goes here, which is why the 3-D test is not
// repeated when the display is set up again.
DDInterface::~DDInterface()
{
    mRedAddTable.reset();
    mGreenAddTable.reset();
    mBlueAddTable.reset();
    Cleanup();
    delete mD3DInterface;
    mD3DInterface = nullptr;
    delete mTester;
    mTester = nullptr;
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

// Returns true on failure, so callers write "if (CheckResult(...)) return code". A failure stores
// the step name and error text in mErrorString and sends them to the debugger output; a success
// leaves the previous mErrorString in place.
bool DDInterface::CheckResult(plat::HRESULT result, const char* step)
{
    if (!plat::Failed(result)) return false;
    mErrorString = std::string(step) + ": " + GetDirectXErrorString(result);
    plat::DebugOutput(mErrorString + "\n");
    return true;
}

// Tells whether a is a narrower shape than b by scaling a to b's denominator. For 4:3 against
// 16:9, 4 * 9 / 3 is 12, below 16, so the answer is true; the other way round, 16 * 3 / 9 is 5,
// not below 4, and 16 is not below 4 * 9 / 3 = 12, so it is false. Equal shapes are not narrower.
// A zero denominator gives false, which also keeps the divisions valid.
bool DDInterface::IsNarrower(const Ratio& a, const Ratio& b)
{
    if (a.denominator == 0 || b.denominator == 0) return false;
    // Widened to 64 bits so that the products cannot overflow int.
    const int64_t a1 = a.numerator, a2 = a.denominator, b1 = b.numerator, b2 = b.denominator;
    return a1 * b2 / a2 < b1 || a1 < b1 * a2 / b2;
}

// The lock covers just the lookup. The caller uses the returned presenter after it has been let
// go.
plat::Presenter* DDInterface::GetPresenter()
{
    std::lock_guard<CriticalSection> lock(mCritSect);
    return plat::GetSurfacePresenter(mPrimarySurface);
}

int DDInterface::InitDisplay(plat::Window* window, bool windowed)
{
    std::lock_guard<CriticalSection> lock(mCritSect);
    return InitDisplayLocked(window, windowed);
}

// The surface frames are drawn into (the screen's size; in video memory for 3-D) and the primary
// surface's clipper on the window; `mode` names the failing step.
int DDInterface::CreateDrawSurfaceAndClipper(plat::Window* window, const std::string& mode)
{
    using namespace plat;
    DDSURFACEDESC2 desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = uint32_t(mWidth);
    desc.height = uint32_t(mHeight);
    desc.caps.caps = mIs3D ? (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY | DDSCAPS_3DDEVICE)
                           : (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    // The step text is built at run time, so the same code reports "CreateSurface FullScreen
    // DrawSurface" or "CreateSurface Windowed DrawSurface".
    if (CheckResult(CreateSurface(&desc, &mDrawSurface), ("CreateSurface " + mode + " DrawSurface").c_str()))
        return RESULT_SURFACE_FAIL;
    IDirectDrawClipper* clipper = nullptr;
    if (CheckResult(mDD->CreateClipper(0, &clipper, nullptr), ("CreateClipper " + mode).c_str()))
        return RESULT_FAIL;
    // A clipper that cannot be tied to the window is simply not attached, and set-up still goes
    // on.
    if (!Failed(clipper->SetHWnd(0, window))) mPrimarySurface->SetClipper(clipper);
    // The primary keeps its own reference once the clipper is attached, so the local one is given
    // up on both outcomes.
    clipper->Release();
    return RESULT_OK;
}

// Rebuilds everything from nothing: device, 3-D decision, geometry, surfaces, refresh rate, cursor
// buffers, pixel format, screen image and finally the 3-D renderer. An early return leaves
// whatever was made so far in the members with mInitialised false; the next Cleanup, from here or
// from the destructor, releases it.
int DDInterface::InitDisplayLocked(plat::Window* window, bool windowed)
{
    using namespace plat;
    mInitialised = false;
    Cleanup();

    HRESULT createResult = DD_OK;
    if (mDirectDrawCreateEx) {
        void* object = nullptr;
        if (CheckResult(mDirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr),
                        "DirectDrawCreateEx"))
            return RESULT_DD_CREATE_FAIL;
        // The version 7 object and the older interface queried from it are kept side by side, each
        // with its own reference. CreateSurface goes through mDD7 when it exists; the mode,
        // clipper and frequency calls go through mDD.
        mDD7 = static_cast<IDirectDraw7*>(object);
        void* first = nullptr;
        if (CheckResult(mDD7->QueryInterface(IID_IDirectDraw, &first), "QueryrInterface IID_IDirectDraw"))
            return RESULT_DD_CREATE_FAIL;
        mDD = static_cast<IDirectDraw*>(first);
    } else if (mDirectDrawCreate) {
        // A failure on this path is not reported until the sizes and aspects below have been
        // filled in, so those members are valid even when creation fails.
        createResult = mDirectDrawCreate(nullptr, &mDD, nullptr);
    } else {
        createResult = DDERR_NOTFOUND;
    }

    // Must come before the geometry and the surfaces: mIs3D decides whether a full-screen picture
    // may be pillar-boxed and which capabilities the surfaces ask for.
    DecideOn3D(window);

    mWindow = window;
    mWidth = mApp->mWidth;
    mHeight = mApp->mHeight;
    mAspect.Set(mWidth, mHeight);
    const DesktopMode desktop = GetDesktopMode();
    mDesktopWidth = desktop.width;
    mDesktopHeight = desktop.height;
    mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
    // The defaults describe a picture that fills the display 1:1. The full-screen and windowed
    // branches below change them just for the pillar-boxed case.
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mDisplayAspect = mAspect;
    mIsPillarBoxed = false;
    mPresentationRect = Rect(0, 0, mWidth, mHeight);
    mRequestedBpp = mApp->mColourDepth;
    mIsWindowed = windowed;
    mCursorDrawn = false;

    DebugPrint(L"Application requests %4lu x %4lu [%2d:%2d]\n", (unsigned long)mWidth, (unsigned long)mHeight,
               mAspect.numerator, mAspect.denominator);

    if (!mDirectDrawCreateEx && CheckResult(createResult, "DirectDrawCreate")) return RESULT_DD_CREATE_FAIL;

    DDSURFACEDESC2 desc;
    if (!windowed) {
        DebugPrint(L"Desktop is           %4lu x %4lu [%2d:%2d]\n", (unsigned long)mDesktopWidth,
                   (unsigned long)mDesktopHeight, mDesktopAspect.numerator, mDesktopAspect.denominator);
        // In full screen, pillar-boxing needs 3-D. A 2-D picture keeps the application's own size
        // as the display mode, whatever the desktop's shape.
        if (mIs3D && IsNarrower(mAspect, mDesktopAspect)) {
            mIsPillarBoxed = true;
            mDisplayWidth = mDesktopWidth;
            mDisplayHeight = mDesktopHeight;
            mDisplayAspect = mDesktopAspect;
            if (!mApp->mDisplayFitOption) {
                // Keeps the picture's shape at full display height and centres it. An 800 x 600
                // picture on a 1920 x 1080 desktop gets w = 800 * 1080 / 600 = 1440 and starts at
                // (1920 - 1440) / 2 = 240, leaving a 240 pixel bar on each side. The product is
                // taken in 64 bits before the division.
                const int w = int(int64_t(mWidth) * mDisplayHeight / mHeight);
                mPresentationRect = Rect((mDisplayWidth - w) / 2, 0, w, mDisplayHeight);
            } else {
                // With the fit option the display mode goes back to the application's size and the
                // picture covers all of it, while the aspect is recorded as the desktop's.
                // mIsPillarBoxed stays true, so presents still copy the whole frame.
                mDisplayWidth = mApp->mWidth;
                mDisplayHeight = mApp->mHeight;
                mAspect = mDisplayAspect;
                mPresentationRect = Rect(0, 0, mDisplayWidth, mDisplayHeight);
            }
        }
        DebugPrint(L"Display is           %4lu x %4lu [%2d:%2d]\n", (unsigned long)mDisplayWidth,
                   (unsigned long)mDisplayHeight, mDisplayAspect.numerator, mDisplayAspect.denominator);
        // Exclusive control has to be obtained before the display mode can be changed, and the
        // mode has to be set before the flipping primary is made in it.
        if (CheckResult(mDD->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
                        "SetCooperativeLevel FullScreen"))
            return RESULT_EXCLUSIVE_FAIL;
        if (CheckResult(mDD->SetDisplayMode(uint32_t(mDisplayWidth), uint32_t(mDisplayHeight),
                                            uint32_t(mRequestedBpp)),
                        "SetDisplayMode FullScreen"))
            return RESULT_DISPCHANGE_FAIL;
        desc = DDSURFACEDESC2();
        desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.backBufferCount = 1;
        desc.caps.caps =
            DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | (mIs3D ? DDSCAPS_3DDEVICE : 0);
        if (CheckResult(CreateSurface(&desc, &mPrimarySurface), "CreateSurface FullScreen Primary"))
            return RESULT_SURFACE_FAIL;
        // The back buffer belongs to the primary's flip chain and is fetched, not created. It
        // becomes mVideoMemorySurface, so UseVideoMemoryDrawSurface finds it present and makes no
        // separate one.
        DDSurfaceCaps backCaps;
        backCaps.caps = DDSCAPS_BACKBUFFER;
        if (CheckResult(mPrimarySurface->GetAttachedSurface(&backCaps, &mVideoMemorySurface),
                        "GetAttachedSurface"))
            return RESULT_SURFACE_FAIL;
        // The side bars lie outside mPresentationRect, so no frame paints them. Both buffers are
        // cleared because flipping shows them in turn.
        if (mIsPillarBoxed) {
            ClearSurface(mPrimarySurface);
            ClearSurface(mVideoMemorySurface);
        }
        if (const int result = CreateDrawSurfaceAndClipper(window, "FullScreen"); result != RESULT_OK)
            return result;
        if (!mApp->mDisplayCursorAllowed) mDD->FlipToGDISurface();
    } else {
        DebugPrint(L"Hack aspect is                   [%2d:%2d]\n", mApp->mWindowAspect.numerator,
                   mApp->mWindowAspect.denominator);
        const Ratio hackAspect(mApp->mWindowAspect.numerator, mApp->mWindowAspect.denominator);
        if (mApp->mKeepAspect && IsNarrower(mAspect, hackAspect) && hackAspect.denominator != 0) {
            mIsPillarBoxed = true;
            // Widens the display at unchanged height: 800 x 600 with a 16:9 window aspect gives
            // 600 * 16 / 9 = 1066. Without the fit option the picture then starts at (1066 - 800)
            // / 2 = 133; with it, the draw size itself grows to 1066 x 600.
            mDisplayWidth = mHeight * hackAspect.numerator / hackAspect.denominator;
            mDisplayHeight = mHeight;
            mDisplayAspect = hackAspect;
            // Our window layer places the window but does not resize it: the client area keeps
            // the draw size and the presenter fits the display into it.
            if (!mApp->mDisplayFitOption) {
                mPresentationRect = Rect((mDisplayWidth - mWidth) / 2, 0, mWidth, mHeight);
            } else {
                mWidth = mDisplayWidth;
                mHeight = mDisplayHeight;
                mAspect = mDisplayAspect;
                mPresentationRect = Rect(0, 0, mDisplayWidth, mDisplayHeight);
            }
        }
        DebugPrint(L"Window is            %4lu x %4lu [%2d:%2d]\n", (unsigned long)mDisplayWidth,
                   (unsigned long)mDisplayHeight, mDisplayAspect.numerator, mDisplayAspect.denominator);
        mDD->SetCooperativeLevel(window, DDSCL_NORMAL);
        desc = DDSURFACEDESC2();
        desc.flags = DDSD_CAPS;
        desc.caps.caps = DDSCAPS_PRIMARYSURFACE | (mIs3D ? DDSCAPS_3DDEVICE : 0);
        const HRESULT primary = CreateSurface(&desc, &mPrimarySurface);
        // CreateSurface gives this code for a display that is neither 16 nor 32 bits deep. It gets
        // its own result so that the caller can tell a wrong colour depth from a general surface
        // failure.
        if (primary == DDERR_INVALIDPIXELFORMAT) return RESULT_INVALID_COLORDEPTH;
        if (CheckResult(primary, "CreateSurface Windowed Primary")) return RESULT_SURFACE_FAIL;
        if (const int result = CreateDrawSurfaceAndClipper(window, "Windowed"); result != RESULT_OK)
            return result;
    }
    if (plat::Presenter* presenter = plat::GetSurfacePresenter(mPrimarySurface)) {
        const std::string route = presenter->DescribeRoute();
        // Said to the debugger output: an ordinary start leaves no trace file behind.
        if (!route.empty()) plat::DebugOutput("Screen presented by " + route + "\n");
        mPresentWaitsForVerticalBlank = presenter->WaitsForVerticalBlank();
    }
    if (mPrimarySurface) {
        DDSURFACEDESC primaryDesc;
        if (!Failed(mPrimarySurface->GetSurfaceDesc(&primaryDesc))) {
            // Takes the size from the primary surface itself, which need not equal the draw size.
            // If the description fails, the earlier values stay.
            mWindowWidth = int(primaryDesc.width);
            mWindowHeight = int(primaryDesc.height);
        }
    }

    DebugPrint(L"Draw buffer is       %4lu x %4lu [%2d:%2d]\n", (unsigned long)mWidth, (unsigned long)mHeight,
               mAspect.numerator, mAspect.denominator);

    uint32_t frequency = 0;
    const bool known = !Failed(mDD->GetMonitorFrequency(&frequency));
    mRefreshRate = int(frequency);
    // The usable range is 60 to 100. A failed query or 59 becomes 60, 144 becomes 100, and in both
    // cases the application is told through mVSyncBroken; 75 is kept as it is. The clamp also
    // keeps the division below away from zero.
    if (!known || frequency < 60) {
        mRefreshRate = 60;
        mApp->mVSyncBroken = true;
    } else if (frequency > 100) {
        mRefreshRate = 100;
        mApp->mVSyncBroken = true;
    }
    // Whole milliseconds, rounded down: 60 gives 16, 75 gives 13 and 100 gives 10.
    mMillisecondsPerFrame = 1000 / mRefreshRate;

    // Two buffers of exactly the cursor's size. The old one keeps the pixels that lie beneath the
    // cursor now on screen; the new one is where background and cursor picture are combined before
    // they are copied out.
    desc = DDSURFACEDESC2();
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = uint32_t(mCursorWidth);
    desc.height = uint32_t(mCursorHeight);
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    if (CheckResult(CreateSurface(&desc, &mOldCursorAreaSurface), "CreateSurface OldCursorArea"))
        return RESULT_SURFACE_FAIL;
    if (CheckResult(CreateSurface(&desc, &mNewCursorAreaSurface), "CreateSurface NewCursorArea"))
        return RESULT_SURFACE_FAIL;
    mOldCursorAreaImage = KIT_NEW DDImage(this);
    // The image wraps the existing surface, so Graphics can draw the cursor picture into the same
    // pixels that BlitCursor copies.
    mOldCursorAreaImage->AdoptSurface(mOldCursorAreaSurface);
    mOldCursorAreaImage->ForceAlphaFlags(false, false);
    mNewCursorAreaImage = KIT_NEW DDImage(this);
    mNewCursorAreaImage->AdoptSurface(mNewCursorAreaSurface);
    mNewCursorAreaImage->ForceAlphaFlags(false, false);

    if (mPrimarySurface && !ReadPixelFormat()) return RESULT_INVALID_COLORDEPTH;

    // Comes after the surfaces exist, as it wraps one of them in mScreenImage. It may turn
    // mVideoMemoryDrawing off if no video memory surface can be made.
    UseVideoMemoryDrawSurface(mVideoMemoryDrawing);
    mApp->mPresentationRect = mPresentationRect;

    std::string errorText;
    if (mIs3D && !Init3DRenderer(errorText)) {
        mErrorString = "3D init error: " + errorText;
        return RESULT_3D_FAIL;
    }
    // Set last, so that no present gets past its first test until every step above has succeeded.
    mInitialised = true;
    return RESULT_OK;
}

bool DDInterface::Init3DRenderer(std::string& errorText)
{
    const bool ok = mD3DInterface->InitFromDisplay(this);
    errorText = gD3DErrorText;
    return ok;
}

// Returns false for depths other than 16 and 32. Otherwise it derives shift and width per colour
// channel and builds a saturation table for each width.
bool DDInterface::ReadPixelFormat()
{
    plat::DDSURFACEDESC desc;
    desc.flags = plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_PIXELFORMAT;
    if (plat::Failed(mPrimarySurface->GetSurfaceDesc(&desc))) return true;
    const uint32_t bits = desc.pixelFormat.rgbBitCount;
    if (bits != 16 && bits != 32) return false;
    mBitsPerPixel = int32_t(bits);
    mRedMask = desc.pixelFormat.redMask;
    mGreenMask = desc.pixelFormat.greenMask;
    mBlueMask = desc.pixelFormat.blueMask;
    // The shift is the lowest set bit, and the count is the distance from there to the highest
    // one. Green mask 0x07E0 gives shift 5 and count 6: shifted right by 10 it is still 1, by 11
    // it is 0. A zero mask keeps the old shift and gets count 0. The test i + shift < 32 avoids an
    // undefined shift by 32 or more.
    auto channel = [](uint32_t mask, int32_t& shift, int32_t& count) {
        if (mask) shift = detail::LowestSetBit(mask);
        count = 0;
        for (int i = 0; i < 32; ++i)
            if (i + shift < 32 && (mask >> (i + shift)) != 0) count = i + 1;
    };
    channel(mRedMask, mRedShift, mRedBits);
    channel(mGreenMask, mGreenShift, mGreenBits);
    channel(mBlueMask, mBlueShift, mBlueBits);
    mRedAddTable = std::make_unique<SaturationTable>(mRedBits);
    mGreenAddTable = std::make_unique<SaturationTable>(mGreenBits);
    mBlueAddTable = std::make_unique<SaturationTable>(mBlueBits);
    return true;
}

// Creates through whichever interface exists and hands back the older surface type either way. On
// failure the caller's pointer is null. A success hands over one reference, which the caller must
// release.
plat::HRESULT DDInterface::CreateSurface(plat::DDSURFACEDESC2* desc, plat::IDirectDrawSurface** surface)
{
    using namespace plat;
    std::lock_guard<CriticalSection> lock(mCritSect);
    *surface = nullptr;
    if (!mDD) return DDERR_INVALIDOBJECT;
    HRESULT hr;
    if (mDD7) {
        IDirectDrawSurface7* made = nullptr;
        hr = mDD7->CreateSurface(desc, &made, nullptr);
        if (Failed(hr)) return hr;
        void* first = nullptr;
        hr = made->QueryInterface(IID_IDirectDrawSurface, &first);
        // The queried interface holds its own reference to the same surface, so dropping this one
        // does not destroy it.
        made->Release();
        if (Failed(hr)) return hr;
        *surface = static_cast<IDirectDrawSurface*>(first);
    } else {
        // The older interface takes the smaller description, so the fields are copied across one
        // by one; of the capabilities, just the first word is carried over.
        DDSURFACEDESC old;
        old.flags = desc->flags;
        old.height = desc->height;
        old.width = desc->width;
        old.pitch = desc->pitch;
        old.backBufferCount = desc->backBufferCount;
        old.mipMapCount = desc->mipMapCount;
        old.alphaBitDepth = desc->alphaBitDepth;
        old.reserved = desc->reserved;
        old.surface = desc->surface;
        old.pixelFormat = desc->pixelFormat;
        old.caps.caps = desc->caps.caps;
        hr = mDD->CreateSurface(&old, surface, nullptr);
        if (Failed(hr)) return hr;
    }
    // The colour format is judged on the primary. While the primary itself is being made,
    // mPrimarySurface may still be null, and then the new surface stands for it.
    IDirectDrawSurface* primary = mPrimarySurface ? mPrimarySurface : *surface;
    DDSURFACEDESC primaryDesc;
    primaryDesc.flags = DDSD_PIXELFORMAT;
    primary->GetSurfaceDesc(&primaryDesc);
    const DDPixelFormat& f = primaryDesc.pixelFormat;
    // True when red has the highest mask and blue the lowest, as with 0xFF0000, 0x00FF00 and
    // 0x0000FF. It is refreshed on each successful creation.
    gDisplayRgbOrder = f.blueMask < f.greenMask && f.greenMask < f.redMask;
    if (f.rgbBitCount == 16 || f.rgbBitCount == 32) return hr;
    (*surface)->Release();
    *surface = nullptr;
    return DDERR_INVALIDPIXELFORMAT;
}

// Fills the surface with zero bytes row by row. A null surface or a failed lock leaves it
// untouched.
void DDInterface::ClearSurface(plat::IDirectDrawSurface* surface)
{
    if (!surface) return;
    plat::DDSURFACEDESC desc;
    if (plat::Failed(surface->Lock(nullptr, &desc, plat::DDLOCK_WAIT | plat::DDLOCK_WRITEONLY, nullptr)))
        return;
    // The visible part of a row and the pitch are separate: 800 pixels at 16 bits are 1600 bytes,
    // while the next row starts a full pitch further on. Bytes between the two are left alone.
    const size_t rowBytes = size_t(desc.width) * desc.pixelFormat.rgbBitCount / 8;
    auto* bits = static_cast<uint8_t*>(desc.surface);
    for (uint32_t y = 0; y < desc.height; ++y)
        std::fill(bits + size_t(y) * size_t(desc.pitch), bits + size_t(y) * size_t(desc.pitch) + rowBytes,
                  uint8_t(0));
    surface->Unlock(nullptr);
}

// Chooses which surface mScreenImage draws into. The image is rebuilt on each call, so pointers to
// the old one become invalid, and the new image starts with a fresh FrameRecord.
void DDInterface::UseVideoMemoryDrawSurface(bool videoMemory)
{
    std::lock_guard<CriticalSection> lock(mCritSect);
    mVideoMemoryDrawing = videoMemory;
    if (!mVideoMemorySurface) {
        plat::DDSURFACEDESC2 desc;
        desc.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT;
        desc.width = uint32_t(mWidth);
        desc.height = uint32_t(mHeight);
        desc.caps.caps = plat::DDSCAPS_VIDEOMEMORY;
        // Without a video memory surface the request is quietly dropped and drawing goes to
        // mDrawSurface.
        if (plat::Failed(CreateSurface(&desc, &mVideoMemorySurface))) mVideoMemoryDrawing = false;
    }
    delete mScreenImage;
    mScreenImage = KIT_NEW DDImage(this);
    mScreenImage->AdoptSurface(mVideoMemoryDrawing ? mVideoMemorySurface : mDrawSurface);
    mScreenImage->mNoDirectAccess = mVideoMemoryDrawing;
    mScreenImage->mVideoMemory = mVideoMemoryDrawing;
    mScreenImage->ForceAlphaFlags(false, false);
    mScreenImage->mFrameRecord = std::make_unique<FrameRecord>(mScreenImage);
}

// Runs the 3-D test at most once per object, since a tester that exists ends the call at once;
// mIs3D then carries over to later set-ups. Returns whether the test ran now, not whether 3-D was
// chosen.
bool DDInterface::DecideOn3D(plat::Window* window)
{
    if (mTester || (!mApp->m3DWanted && !mApp->m3DTestRequested)) return false;
    mTester = KIT_NEW D3DTester();
    mTester->SetVidMemoryThresholds(uint32_t(mApp->mMinimum3DVideoMemory),
                                    uint32_t(mApp->mRecommended3DVideoMemory));
    mTester->Run(window, mDD7);
    mTestRan = true;
    mTestFailureReason = mTester->mFailureReason;
    mTestWarning = mTester->mWarning;
    // 3-D is switched on when it is wanted and the test passed without a warning. A failure reason
    // overrides that and informs the application.
    if (mApp->m3DWanted && mTester->PassedWithoutWarning()) mIs3D = true;
    if (!mTestFailureReason.empty()) {
        mIs3D = false;
        mApp->On3DTestFailed();
    }
    return true;
}

void DDInterface::AddImage(DDImage* image)
{
    std::lock_guard<CriticalSection> lock(mCritSect);
    mDDImageSet.insert(image);
}

void DDInterface::RemoveImage(DDImage* image)
{
    std::lock_guard<CriticalSection> lock(mCritSect);
    mDDImageSet.erase(image);
}

void DDInterface::RemoveTextureData(MemoryImage* image)
{
    if (mD3DInterface) mD3DInterface->RemoveTextureData(image);
}

// Can be called repeatedly, as each pointer is null afterwards. Images go before the surfaces they
// wrap, and surfaces before the DirectDraw objects that made them.
void DDInterface::Cleanup()
{
    std::lock_guard<CriticalSection> lock(mCritSect);
    mInitialised = false;
    if (mD3DInterface) mD3DInterface->Cleanup();
    delete mOldCursorAreaImage;
    mOldCursorAreaImage = nullptr;
    delete mNewCursorAreaImage;
    mNewCursorAreaImage = nullptr;
    detail::ReleaseInterface(mOldCursorAreaSurface);
    detail::ReleaseInterface(mNewCursorAreaSurface);
    delete mScreenImage;
    mScreenImage = nullptr;
    detail::ReleaseInterface(mDrawSurface);
    detail::ReleaseInterface(mVideoMemorySurface);
    detail::ReleaseInterface(mPrimarySurface);
    if (mDD) {
        // The window's exclusive hold on the display has to be ended while mDD still exists.
        mDD->SetCooperativeLevel(mWindow, plat::DDSCL_NORMAL);
        detail::ReleaseInterface(mDD);
    }
    detail::ReleaseInterface(mDD7);
    mCursorDrawn = false;
}

void DDInterface::RestoreDisplayMode()
{
    std::lock_guard<CriticalSection> lock(mCritSect);
    if (mDD) mDD->RestoreDisplayMode();
}

void DDInterface::PresentPending()
{
    std::lock_guard<CriticalSection> lock(mCritSect);
    // Skipped while a redraw is running, which does its own presenting.
    if (mPrimarySurface && !mInRedraw.load()) plat::PresentPendingArea(mPrimarySurface);
}

// ----- presenting and the software cursor -----

void DDInterface::CursorParts(int x, int y, const Rect& clip, Rect& visible, Rect& area) const
{
    const Rect cursor(x - mCursorWidth / 2, y - mCursorHeight / 2, mCursorWidth, mCursorHeight);
    visible = cursor.Intersection(clip);
    area = Rect(visible.mX - cursor.mX, visible.mY - cursor.mY, visible.mWidth, visible.mHeight);
}

plat::HRESULT DDInterface::BlitCursor(plat::IDirectDrawSurface* dest, const Rect& destRect,
                                      plat::IDirectDrawSurface* src, const Rect& srcRect)
{
    const plat::DDRect d = detail::ToDDRect(destRect);
    const plat::DDRect s = detail::ToDDRect(srcRect);
    plat::DDBLTFX fx;
    return dest->Blt(&d, src, &s, plat::DDBLT_WAIT, &fx);
}

Rect DDInterface::ScreenRect()
{
    plat::DDSURFACEDESC desc;
    desc.flags = plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_PIXELFORMAT;
    if (plat::Failed(mPrimarySurface->GetSurfaceDesc(&desc))) return Rect(0, 0, 0, 0);
    return Rect(0, 0, int(desc.width), int(desc.height));
}

// Copies the target's pixels under the cursor into a buffer. If the copy fails, it is tried once
// more with the rectangle cut to the primary's size, and area is moved by the same amount so that
// both rectangles keep matching. The caller's rectangles change with it, so later copies use the
// cut ones.
void DDInterface::SaveUnderCursor(plat::IDirectDrawSurface* target, plat::IDirectDrawSurface* into,
                                  Rect& visible, Rect& area, bool& saved)
{
    saved = !plat::Failed(BlitCursor(into, area, target, visible));
    if (saved) return;
    const Rect screen = ScreenRect();
    const Rect cut = visible.Intersection(screen);
    area = Rect(area.mX + (cut.mX - visible.mX), area.mY + (cut.mY - visible.mY), cut.mWidth, cut.mHeight);
    visible = cut;
    saved = !plat::Failed(BlitCursor(into, area, target, visible));
}

// Does not repaint; the return value tells the caller whether the picture changed.
bool DDInterface::SetCursorImage(Image* image)
{
    std::lock_guard<CriticalSection> lock(mCritSect);
    if (image == mCursorImage) return false;
    mCursorImage = image;
    return true;
}

// Saves the background first, then paints the cursor at mCursorX and mCursorY. mCursorDrawn ends
// up true just when the background was saved, because without those pixels the cursor could not be
// taken away again.
void DDInterface::DrawCursor(plat::IDirectDrawSurface* target, bool)
{
    if (!mOldCursorAreaSurface || !mCursorImage || !mPrimarySurface) {
        mCursorDrawn = false;
        return;
    }
    // The client area's corner on the screen is the primary's corner here: no offset.
    Rect visible, area;
    CursorParts(mCursorX.load(), mCursorY.load(), mPresentationRect, visible, area);
    bool saved = false;
    SaveUnderCursor(target, mOldCursorAreaSurface, visible, area, saved);
    mCursorDrawn = saved;
    const int imageWidth = mCursorImage->GetWidth();
    const int imageHeight = mCursorImage->GetHeight();
    // A 2-D draw surface is the one mScreenImage wraps, so the picture is drawn directly into it.
    // Other targets get the picture through the new cursor buffer instead.
    if (target == mDrawSurface && !mIs3D) {
        // Put back after the present when the pixels under it were saved.
        mScreenImage->mDrawingCursor = saved;
        Graphics g(mScreenImage);
        // A picture smaller than the cursor box is centred in it: 20 pixels in a 32 pixel box
        // start 6 pixels in.
        g.DrawImage(mCursorImage, mCursorX.load() - mCursorWidth / 2 + (mCursorWidth - imageWidth) / 2,
                    mCursorY.load() - mCursorHeight / 2 + (mCursorHeight - imageHeight) / 2);
        mScreenImage->mDrawingCursor = false;
        return;
    }
    // The saved background is duplicated before drawing, so the old buffer stays free of the
    // cursor picture and the target receives background and picture in one copy.
    BlitCursor(mNewCursorAreaSurface, area, mOldCursorAreaSurface, area);
    {
        Graphics g(mNewCursorAreaImage);
        g.DrawImage(mCursorImage, (mCursorWidth - imageWidth) / 2, (mCursorHeight - imageHeight) / 2);
    }
    BlitCursor(target, visible, mNewCursorAreaSurface, area);
}

// Uses the position the cursor was drawn at, so mCursorX and mCursorY must not change between
// DrawCursor and this call. It clears mCursorDrawn, even when another surface still shows the
// cursor.
void DDInterface::RestoreCursorArea(plat::IDirectDrawSurface* target, bool)
{
    if (!mCursorDrawn || !mPrimarySurface) return;
    Rect visible, area;
    CursorParts(mCursorX.load(), mCursorY.load(), Rect(0, 0, mWidth, mHeight), visible, area);
    BlitCursor(target, visible, mOldCursorAreaSurface, area);
    mCursorDrawn = false;
}

// Moves a cursor that is already on the target, relying on the old buffer holding the background
// of its present place. Where old and new places overlap, the pixels just read from the target
// contain the cursor picture, so they are replaced from the old buffer.
void DDInterface::MoveCursor(plat::IDirectDrawSurface* target, bool, int x, int y)
{
    if (!mCursorImage || !mPrimarySurface) {
        mCursorDrawn = false;
        return;
    }
    const int oldX = mCursorX.load();
    const int oldY = mCursorY.load();
    Rect oldVisible, oldArea, newVisible, newArea;
    CursorParts(oldX, oldY, mPresentationRect, oldVisible, oldArea);
    CursorParts(x, y, mPresentationRect, newVisible, newArea);
    bool saved = false;
    SaveUnderCursor(target, mNewCursorAreaSurface, newVisible, newArea, saved);
    const int imageWidth = mCursorImage->GetWidth();
    const int imageHeight = mCursorImage->GetHeight();
    const int dx = x - oldX;
    const int dy = y - oldY;
    // The overlap is in old-buffer coordinates; subtracting dx and dy gives the new buffer's.
    // Moving a 32 x 32 cursor 10 to the right gives (10, 0, 22, 32) in the old buffer and (0, 0,
    // 22, 32) in the new one.
    const Rect overlap =
        Rect(dx, dy, mCursorWidth, mCursorHeight).Intersection(Rect(0, 0, mCursorWidth, mCursorHeight));
    if (overlap.mWidth > 0 || overlap.mHeight > 0) {
        BlitCursor(mNewCursorAreaSurface,
                   Rect(overlap.mX - dx, overlap.mY - dy, overlap.mWidth, overlap.mHeight),
                   mOldCursorAreaSurface, overlap);
        // Draws the cursor at its new place into the old buffer too, so that when the old place is
        // put back, the overlap already shows the moved cursor instead of a gap.
        Graphics g(mOldCursorAreaImage);
        g.DrawImage(mCursorImage, dx + (mCursorWidth - imageWidth) / 2,
                    dy + (mCursorHeight - imageHeight) / 2);
    }
    BlitCursor(target, oldVisible, mOldCursorAreaSurface, oldArea);
    // At this point the new buffer holds plain background. It must be copied to the old buffer
    // before the cursor is drawn into it, or the next move would restore a cursor picture as
    // background.
    BlitCursor(mOldCursorAreaSurface, Rect(0, 0, mCursorWidth, mCursorHeight), mNewCursorAreaSurface,
               Rect(0, 0, mCursorWidth, mCursorHeight));
    {
        Graphics g(mNewCursorAreaImage);
        g.DrawImage(mCursorImage, (mCursorWidth - imageWidth) / 2, (mCursorHeight - imageHeight) / 2);
    }
    BlitCursor(target, newVisible, mNewCursorAreaSurface, newArea);
    mCursorX = x;
    mCursorY = y;
}

// Stores the wanted position before looking at the lock. If a frame is being presented it returns
// at once, and a redraw takes the position over from mCursorNewX and mCursorNewY. mCursorX and
// mCursorY keep meaning where the cursor was last painted.
void DDInterface::SetCursorPos(int x, int y)
{
    mCursorNewX = x;
    mCursorNewY = y;
    if (mInRedraw.load()) return;
    std::lock_guard<CriticalSection> lock(mCritSect);
    // The primary now differs from the screen outside what the screen's frames changed.
    mPrimaryTouched = true;
    if (!mCursorDrawn) {
        mCursorX = x;
        mCursorY = y;
        DrawCursor(mPrimarySurface, true);
    } else {
        MoveCursor(mPrimarySurface, true, x, y);
    }
}

// A check that compares the primary with the source row by row and reports the first differing
// pixel to stderr. It changes neither surface, and gives up silently if one cannot be locked.
void DDInterface::CheckPresented(plat::IDirectDrawSurface* from)
{
    using namespace plat;
    DDSURFACEDESC shown, drawn;
    if (Failed(mPrimarySurface->Lock(nullptr, &shown, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return;
    if (Failed(from->Lock(nullptr, &drawn, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) {
        mPrimarySurface->Unlock(nullptr);
        return;
    }
    const int bytes = int(drawn.pixelFormat.rgbBitCount / 8);
    for (int y = 0; y < mHeight && y < int(drawn.height); ++y) {
        const auto* a = static_cast<const uint8_t*>(shown.surface) + size_t(y) * size_t(shown.pitch);
        const auto* b = static_cast<const uint8_t*>(drawn.surface) + size_t(y) * size_t(drawn.pitch);
        if (std::memcmp(a, b, size_t(mWidth) * size_t(bytes)) == 0) continue;
        int x = 0;
        // Ends within the row, because the comparison above has just found a difference in it.
        while (std::memcmp(a + x * bytes, b + x * bytes, size_t(bytes)) == 0)
            ++x;
        std::fprintf(stderr, "presented frame differs from the screen at %d,%d\n", x, y);
        break;
    }
    from->Unlock(nullptr);
    mPrimarySurface->Unlock(nullptr);
}

Rect DDInterface::CursorBox() const
{
    // Where the cursor picture can lie, with a margin: centred on the cursor's point.
    const int w = std::max(mCursorWidth, mCursorImage ? mCursorImage->GetWidth() : 0) + 4;
    const int h = std::max(mCursorHeight, mCursorImage ? mCursorImage->GetHeight() : 0) + 4;
    // With a 32 pixel cursor and a smaller picture w is 36, so the box runs from 20 pixels left of
    // the point to 20 right of it.
    return Rect(mCursorX.load() - w / 2 - 2, mCursorY.load() - h / 2 - 2, w + 4, h + 4);
}

bool DDInterface::Redraw(const Rect* rect)
{
    return PresentDrawBuffer(rect, false);
}

// In a window, or without a presenter, this is a plain present of the changes. Otherwise the copy
// to the primary is held back, and shown after the blank. The wait takes no lock here, so cursor
// moves from another thread are not blocked by this method while it lasts.
bool DDInterface::RedrawChanges()
{
    plat::Presenter* presenter = mIsWindowed ? nullptr : GetPresenter();
    if (!presenter) return PresentDrawBuffer(nullptr, true);
    // Full screen, a frame is shown at the display's vertical blank, as the flip shows it. What
    // changed is found and copied to the primary first, while the frame just drawn is still in the
    // processor's cache, and shown at the blank.
    plat::HoldPresents(mPrimarySurface, true);
    const bool copied = PresentDrawBuffer(nullptr, true);
    plat::HoldPresents(mPrimarySurface, false);
    presenter->WaitForVerticalBlank(mRefreshRate);
    // Runs even if the copy failed; the result is true just when both steps worked.
    const bool shown = !CheckResult(plat::PresentPendingArea(mPrimarySurface), "Redraw at the vertical blank");
    return copied && shown;
}

// Gets the frame to the primary by one of four routes: a flip, a copy without cursor, or a copy
// with cursor from either the draw surface or the video memory surface. mInRedraw is set for the
// duration and must be cleared on each way out, or SetCursorPos and PresentPending would stay
// idle.
bool DDInterface::PresentDrawBuffer(const Rect* rect, bool changesOnly)
{
    using namespace plat;
    std::lock_guard<CriticalSection> lock(mCritSect);
    if (!mInitialised) return false;
    mInRedraw = true;
    if (mIs3D) {
        // A 3-D failure since the last frame switches the display back to 2-D drawing.
        if (!gD3DErrorText.empty()) {
            mInRedraw = false;
            mIs3D = false;
            return false;
        }
        // The 3-D scene has to be closed before its surface is copied.
        mD3DInterface->EndScene();
    }
    Rect dest, source;
    DDBLTFX fx;
    // A partial rectangle is usable just when draw and display coordinates agree. On a
    // pillar-boxed display the whole frame is stretched into mPresentationRect instead.
    if (!rect || mIsPillarBoxed) {
        dest = mPresentationRect;
        source = Rect(0, 0, mWidth, mHeight);
    } else {
        dest = source = *rect;
    }
    if (mIsPillarBoxed) fx.ddFx = DDBLTFX_ARITHSTRETCHY;
    const DDRect d = detail::ToDDRect(dest);
    const DDRect s = detail::ToDDRect(source);
    {
        DDSURFACEDESC desc;
        if (!Failed(mDrawSurface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
            mDrawSurface->Unlock(nullptr);
    }
    // Only what differs from the shown frame is written and presented, where the primary holds the
    // frame 1:1 (no stretch onto a pillar-boxed display).
    changesOnly = changesOnly && !mIsPillarBoxed;
    // Where the screen keeps its frames, only the parts its frames drew since the last present,
    // and the cursor's places then and now, can differ from what the primary shows.
    FrameRecord* record = mScreenImage && !mIs3D ? mScreenImage->mFrameRecord.get() : nullptr;
    auto copyToPrimary = [&](IDirectDrawSurface* from, bool cursorDrawn) {
        if (!changesOnly) return mPrimarySurface->Blt(&d, from, &s, DDBLT_WAIT, &fx);
        std::vector<Rect> areas;
        HRESULT result = DD_OK;
        bool done = false;
        const Rect cursorNow = cursorDrawn ? CursorBox() : Rect();
        // The record is usable while nothing else has painted on the primary. After a cursor move
        // or a failed copy, the whole frame is compared instead.
        if (record && !mPrimaryTouched && from == mDrawSurface && record->GetPresentAreas(areas)) {
            // The cursor's former place must be refreshed as well as its new one, or a moved
            // cursor would leave its picture behind.
            areas.push_back(mLastPresentCursor);
            areas.push_back(cursorNow);
            std::vector<DDRect> parts;
            for (const Rect& area : areas) {
                const Rect inside = area.Intersection(source);
                if (inside.mWidth > 0 && inside.mHeight > 0) parts.push_back(detail::ToDDRect(inside));
            }
            // Keeps the list from being empty when nothing was drawn: one pixel at the top left is
            // offered instead.
            if (parts.empty()) parts.push_back(DDRect{d.left, d.top, d.left + 1, d.top + 1});
            done = BltChangedAreas(mPrimarySurface, from, parts.data(), int(parts.size()), result);
        }
        if (!done) result = BltChangedArea(mPrimarySurface, from, &d);
        else if (FrameRecord::IsChecking()) CheckPresented(from);
        if (record) record->Presented(!Failed(result) && from == mDrawSurface);
        // A failed copy leaves the primary's content uncertain, so the next present may not rely
        // on the record.
        mPrimaryTouched = Failed(result);
        mLastPresentCursor = cursorNow;
        return result;
    };
    HRESULT hr;
    // A window always gets the software cursor; in full screen it is left out while a popup is
    // open or when the application does not allow it.
    const bool cursorShown = mIsWindowed || (!mApp->mPopupOpen && mApp->mDisplayCursorAllowed);
    // Full screen, a 2-D frame with its cursor reaches the primary as a windowed one does; the flip
    // through the back buffer would copy and present all of it.
    const bool flip = !mIsWindowed && cursorShown && !(changesOnly && !mIs3D && !mVideoMemoryDrawing);
    if (flip) {
        // With video memory drawing the frame is already in the back buffer, so just the cursor is
        // missing before the flip.
        if (!mVideoMemoryDrawing) mVideoMemorySurface->Blt(&d, mDrawSurface, &s, DDBLT_WAIT, &fx);
        mCursorX = mCursorNewX.load();
        mCursorY = mCursorNewY.load();
        DrawCursor(mVideoMemorySurface, true);
        hr = mPrimarySurface->Flip(nullptr, DDFLIP_WAIT);
        mInRedraw = false;
        return !CheckResult(hr, "Redraw FullScreen Flip");
    }
    if (!cursorShown) {
        hr = copyToPrimary(mDrawSurface, false);
        mInRedraw = false;
        return !CheckResult(hr, "Redraw FullScreen Blt");
    }
    // Takes over the latest requested position. From here to the restore below the position stays
    // fixed, since saving and restoring must meet the same pixels.
    mCursorX = mCursorNewX.load();
    mCursorY = mCursorNewY.load();
    if (!mVideoMemoryDrawing) {
        DrawCursor(mDrawSurface, false);
        hr = copyToPrimary(mDrawSurface, mCursorImage != nullptr);
        // The cursor is removed from the draw surface so that the next frame does not build on it.
        // The primary still shows it, so mCursorDrawn is set again, and the next SetCursorPos
        // moves that cursor instead of painting a second one.
        if (mCursorDrawn) {
            RestoreCursorArea(mDrawSurface, false);
            mCursorDrawn = true;
        }
    } else {
        DrawCursor(mVideoMemorySurface, false);
        hr = copyToPrimary(mVideoMemorySurface, true);
    }
    mInRedraw = false;
    return !CheckResult(hr, mIsWindowed ? "Redraw Windowed" : "Redraw FullScreen");
}

} // namespace Kit
