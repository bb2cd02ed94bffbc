// The display's set-up: pixel formats and saturation tables, colour-depth failures, refresh rates,
// full-screen placement and pillar-boxing, result-code names and the 3-D test's verdict.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"

#include "platform/d3d/SoftD3D.h"
#include "platform/ddraw/Presenter.h"
#include "platform/win/NullWindow.h"

#include <gtest/gtest.h>

namespace {

// A desktop forced for one test.
struct ForcedDesktop
{
    // The override belongs to the whole process, not to this object, so a test declares its
    // ForcedDesktop before it initialises the display.
    explicit ForcedDesktop(int w, int h, int bits, int rate = 60)
    {
        plat::DesktopMode mode;
        mode.width = w;
        mode.height = h;
        mode.bitsPerPixel = bits;
        mode.refreshRate = rate;
        plat::SetDesktopModeOverride(&mode);
    }
    // Clears the override rather than putting back an earlier one, so two of these must not be
    // nested in one scope.
    ~ForcedDesktop() { plat::SetDesktopModeOverride(nullptr); }
};

// A display whose 3-D renderer starts (the renderer stub), so the 3-D placement can be checked.
struct Display3D : Kit::DDInterface
{
    using DDInterface::DDInterface;
    // Reports success without starting anything and leaves the error text alone, so InitDisplay
    // can go on to the placement step with no 3-D device.
    bool Init3DRenderer(std::string&) override { return true; }
};

// Must outlive the display, which is given a pointer to `app`. The tests declare this first, so
// the display is destroyed before it.
struct SetupApp
{
    Kit::AppBase app;
    plat::NullWindow window;
    SetupApp(int depth = 32)
    {
        app.mWidth = 1024;
        app.mHeight = 768;
        // This is the depth asked for in full screen. In a window the desktop's depth decides: a
        // 24-bit desktop fails even when this is 32.
        app.mColourDepth = depth;
        // 3-D starts switched off, so a test that needs it sets `mIs3D` or `m3DTestRequested`
        // itself.
        app.m3DWanted = false;
        app.m3DTestRequested = false;
        window.Create("display", 1024, 768, true);
    }
};

TEST(DisplaySetup, PixelFormatsGiveMasksShiftsAndSaturationTables)
{
    struct Case
    {
        int depth;
        uint32_t masks[3];
        int shifts[3];
        int bits[3];
        // Entries per channel: one for each sum of two channel values, 0 to twice the maximum.
        // With 5 bits that is 2 * 31 + 1 = 63, with 6 bits 127, with 8 bits 511.
        size_t tables[3];
    };
    const Case cases[] = {
        {16, {0xF800, 0x07E0, 0x001F}, {11, 5, 0}, {5, 6, 5}, {63, 127, 63}},
        {32, {0xFF0000, 0xFF00, 0xFF}, {16, 8, 0}, {8, 8, 8}, {511, 511, 511}},
    };
    for (const Case& c : cases) {
        // The desktop and the app get the same depth, so neither can be the cause of a failure
        // here.
        ForcedDesktop desktop(1024, 768, c.depth);
        SetupApp s(c.depth);
        Kit::DDInterface display(&s.app);
        ASSERT_EQ(display.InitDisplay(&s.window, true), Kit::DDInterface::RESULT_OK) << display.mErrorString;
        EXPECT_EQ(display.mBitsPerPixel, c.depth);
        EXPECT_EQ(display.mRedMask, c.masks[0]);
        EXPECT_EQ(display.mGreenMask, c.masks[1]);
        EXPECT_EQ(display.mBlueMask, c.masks[2]);
        EXPECT_EQ(display.mRedShift, c.shifts[0]);
        EXPECT_EQ(display.mGreenShift, c.shifts[1]);
        EXPECT_EQ(display.mBlueShift, c.shifts[2]);
        EXPECT_EQ(display.mRedBits, c.bits[0]);
        EXPECT_EQ(display.mGreenBits, c.bits[1]);
        EXPECT_EQ(display.mBlueBits, c.bits[2]);
        const Kit::SaturationTable* tables[3] = {display.mRedAddTable.get(), display.mGreenAddTable.get(),
                                                 display.mBlueAddTable.get()};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(tables[i], nullptr);
            ASSERT_EQ(tables[i]->Size(), c.tables[i]);
            // The largest channel value. For 5 bits it is 31, and the checks below read entries
            // 30, 31 and 62, giving 30, 31 and 31: sums pass through up to the maximum and then
            // stay there. Entry 62 is also the last of the 63.
            const int32_t top = (1 << c.bits[i]) - 1;
            EXPECT_EQ((*tables[i])[size_t(top - 1)], top - 1);
            EXPECT_EQ((*tables[i])[size_t(top)], top);
            EXPECT_EQ((*tables[i])[size_t(2 * top)], top);
        }
        EXPECT_TRUE(Kit::gDisplayRgbOrder.load());
        EXPECT_TRUE(display.IsInitialised());
        ASSERT_NE(display.GetScreenImage(), nullptr);
        EXPECT_EQ(display.GetScreenImage()->mWidth, 1024);
    }
}

TEST(DisplaySetup, DepthsOtherThan16And32Fail)
{
    {
        // A 24-bit desktop refuses the windowed primary.
        ForcedDesktop desktop(1280, 1024, 24);
        SetupApp s;
        Kit::DDInterface display(&s.app);
        const int result = display.InitDisplay(&s.window, true);
        // The bare number pins the code's value, and the next check pins its name.
        EXPECT_EQ(result, 6);
        EXPECT_EQ(Kit::DDInterface::ResultCodeName(result), "RESULT_INVALID_COLORDEPTH");
        EXPECT_FALSE(display.IsInitialised());
        // After a failed set-up, Redraw must report failure and not draw.
        EXPECT_FALSE(display.Redraw(nullptr));
    }
    {
        // Full screen sets the requested 24-bit mode; then the primary fails the same check.
        ForcedDesktop desktop(1280, 1024, 32);
        // Here the desktop is a valid 32 bits and the app asks for 24, the reverse of the block
        // above, so the failure comes from creating the surface and has a different code.
        SetupApp s(24);
        Kit::DDInterface display(&s.app);
        const int result = display.InitDisplay(&s.window, false);
        EXPECT_EQ(Kit::DDInterface::ResultCodeName(result), "RESULT_SURFACE_FAIL");
        EXPECT_EQ(display.mErrorString, "CreateSurface FullScreen Primary: DDERR_INVALIDPIXELFORMAT");
    }
}

TEST(DisplaySetup, ResultCodeNames)
{
    // Covers the named codes 0 to 6 and one number on each side. Code 7 has no name of its own,
    // although InitDisplay returns it when the 3-D renderer fails to start.
    const std::pair<int, const char*> names[] = {
        {0, "RESULT_OK"},
        {1, "RESULT_FAIL"},
        {2, "RESULT_DD_CREATE_FAIL"},
        {3, "RESULT_SURFACE_FAIL"},
        {4, "RESULT_EXCLUSIVE_FAIL"},
        {5, "RESULT_DISPCHANGE_FAIL"},
        {6, "RESULT_INVALID_COLORDEPTH"},
        {7, "RESULT_UNKNOWN"},
        {-1, "RESULT_UNKNOWN"},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(Kit::DDInterface::ResultCodeName(code), name) << code;
}

TEST(DisplaySetup, MonitorFrequencyIsClampedAndMarksVSyncUnusable)
{
    struct Case
    {
        int monitor;
        int rate;
        uint32_t ms;
        bool unusable;
    };
    // Rates of 0 and 59 become 60, and 120 becomes 100; a changed rate marks vertical sync
    // unusable. The frame time is the whole part of 1000 / rate: 1000 / 60 gives 16 and 1000 / 75
    // gives 13.
    const Case cases[] = {{0, 60, 16, true}, {59, 60, 16, true}, {120, 100, 10, true}, {75, 75, 13, false}};
    for (const Case& c : cases) {
        ForcedDesktop desktop(1280, 1024, 32, c.monitor);
        SetupApp s;
        Kit::DDInterface display(&s.app);
        ASSERT_EQ(display.InitDisplay(&s.window, true), 0);
        EXPECT_EQ(display.mRefreshRate, c.rate) << c.monitor;
        EXPECT_EQ(uint32_t(display.mMillisecondsPerFrame.load()), c.ms) << c.monitor;
        EXPECT_EQ(s.app.mVSyncBroken, c.unusable) << c.monitor;
    }
}

TEST(DisplaySetup, FullScreenPlacementAndPillarBoxing)
{
    struct Case
    {
        int desktopW, desktopH;
        bool threeD, widen;
        int modeW, modeH;
        Kit::Rect rect;
        Ratio drawAspect;
        bool pillarBoxed;
    };
    // On a 16:9 desktop with 3-D and no widening, the desktop mode stays and the 4:3 picture is
    // 1080 * 4 / 3 = 1440 wide, placed at (1920 - 1440) / 2 = 240. With widening, the mode is 1024
    // x 768, filled completely, and the drawing aspect becomes 16:9. A 5:4 desktop is not wider
    // than 4:3, so it is not pillar-boxed.
    const Case cases[] = {
        {1920, 1080, false, true, 1024, 768, Kit::Rect(0, 0, 1024, 768), Ratio(4, 3), false},
        {1920, 1080, true, false, 1920, 1080, Kit::Rect(240, 0, 1440, 1080), Ratio(4, 3), true},
        {1920, 1080, true, true, 1024, 768, Kit::Rect(0, 0, 1024, 768), Ratio(16, 9), true},
        {1280, 1024, true, false, 1024, 768, Kit::Rect(0, 0, 1024, 768), Ratio(4, 3), false},
    };
    for (const Case& c : cases) {
        ForcedDesktop desktop(c.desktopW, c.desktopH, 32);
        SetupApp s;
        s.app.mDisplayFitOption = c.widen;
        Display3D display(&s.app);
        // Must be set before InitDisplay, which picks the mode and the rectangle from it.
        display.mIs3D = c.threeD;
        ASSERT_EQ(display.InitDisplay(&s.window, false), 0) << display.mErrorString;
        EXPECT_EQ(display.mIsPillarBoxed, c.pillarBoxed);
        EXPECT_EQ(display.mDisplayWidth, c.modeW);
        EXPECT_EQ(display.mDisplayHeight, c.modeH);
        EXPECT_EQ(display.mPresentationRect, c.rect);
        EXPECT_EQ(display.mAspect, c.drawAspect);
        // The primary is the display mode.
        EXPECT_EQ(display.mWindowWidth, c.modeW);
        EXPECT_EQ(display.mWindowHeight, c.modeH);
    }
}

TEST(DisplaySetup, NarrowerTestFindsOnlyAWiderSecondRatio)
{
    // As numbers, 4:3 is 1.33, 16:9 is 1.78, 16:10 is 1.6 and 5:4 is 1.25. Equal ratios do not
    // count as narrower.
    EXPECT_TRUE(Kit::DDInterface::IsNarrower(Ratio(4, 3), Ratio(16, 9)));
    EXPECT_TRUE(Kit::DDInterface::IsNarrower(Ratio(4, 3), Ratio(16, 10)));
    EXPECT_FALSE(Kit::DDInterface::IsNarrower(Ratio(4, 3), Ratio(5, 4)));
    EXPECT_FALSE(Kit::DDInterface::IsNarrower(Ratio(4, 3), Ratio(4, 3)));
}

TEST(DisplaySetup, The3DTestRunsOnceAndFailsWithoutA3DDevice)
{
    ForcedDesktop desktop(1280, 1024, 32);
    // The DirectDraw layer offers no 3-D device unless it is switched on.
    plat::SetSoftD3DEnabled(false);
    SetupApp s;
    s.app.m3DTestRequested = true;
    Kit::DDInterface display(&s.app);
    display.mIs3D = true;
    // A failed 3-D test does not fail the set-up: the display starts in 2-D, `mIs3D` is cleared
    // and the reason is kept in `mTestFailureReason`.
    EXPECT_EQ(display.InitDisplay(&s.window, true), 0) << display.mErrorString;
    EXPECT_TRUE(display.mTestRan);
    EXPECT_EQ(display.mTestFailureReason, "DXError - QueryInterface IID_IDirect3D7: DSERR_NOINTERFACE");
    EXPECT_FALSE(display.mIs3D);
    EXPECT_FALSE(display.DecideOn3D(&s.window));
    // Asking for 3-D again without a device gives code 7 with the renderer's failed step.
    display.mIs3D = true;
    EXPECT_EQ(display.InitDisplay(&s.window, true), 7);
    EXPECT_EQ(display.mErrorString, "3D init error: QueryInterface IID_IDirect3D7: DSERR_NOINTERFACE");
    EXPECT_FALSE(display.IsInitialised());
    // The switch is global, so it is put back for later tests. The checks above are EXPECT, not
    // ASSERT, so a failed one still reaches this line.
    plat::ResetSoftD3DEnabled();
}

TEST(DisplaySetup, CheckResultNamesTheStep)
{
    SetupApp s;
    Kit::DDInterface display(&s.app);
    // The return value is true for a failure, not for success. A zero result leaves the error text
    // as it was.
    EXPECT_FALSE(display.CheckResult(0, "Anything"));
    EXPECT_EQ(display.mErrorString, "");
    // The code has its top bit set, so the cast makes it negative. The text is the step, a colon
    // and the code's name.
    EXPECT_TRUE(display.CheckResult(int32_t(0x887601C2u), "Redraw Windowed"));
    EXPECT_EQ(display.mErrorString, "Redraw Windowed: DDERR_SURFACELOST");
}

} // namespace
