// The 3-D renderer: device limits from the caps, texture formats, scenes and states, the vertices
// of lines, rectangles and polygons, failures recorded and the display falling back to 2-D.
#include "appframework/D3DTestSupport.h"

#include "duzeze/appframework/display/D3DInterface.h"

#include <gtest/gtest.h>

namespace {

using d3dtest::D3DFixture;
using d3dtest::App3D;
using Kit::D3DInterface;

// The limits are worked out from the caps at Init, so each case fills in the caps first. With no
// maximum reported all four sizes become 64 and the aspect 1. Otherwise a minimum of 0 becomes 1,
// a maximum of 2048 is cut to 1024 and an aspect of 0 becomes 65536.
TEST(D3DInterface, CapsGiveTheTextureLimits)
{
    struct Case
    {
        const char* name;
        uint32_t minW, minH, maxW, maxH, aspect;
        int32_t expMinW, expMinH, expMaxW, expMaxH, expAspect;
    };
    const Case cases[] = {
        {"no limits reported", 0, 0, 0, 0, 0, 64, 64, 64, 64, 1},
        {"clamped", 0, 0, 2048, 2048, 0, 1, 1, 1024, 1024, 65536},
        {"as reported", 2, 4, 512, 256, 8, 2, 4, 512, 256, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument leaves the set-up to the explicit Init below, which leaves room to
        // change the caps in between.
        D3DFixture f(320, 240, 32, false);
        auto& caps = plat::GetSoftD3DConfig().caps;
        caps.dwMinTextureWidth = c.minW;
        caps.dwMinTextureHeight = c.minH;
        caps.dwMaxTextureWidth = c.maxW;
        caps.dwMaxTextureHeight = c.maxH;
        caps.dwMaxTextureAspectRatio = c.aspect;
        f.Init();
        EXPECT_EQ(Kit::gTextureMinWidth, c.expMinW);
        EXPECT_EQ(Kit::gTextureMinHeight, c.expMinH);
        EXPECT_EQ(Kit::gTextureMaxWidth, c.expMaxW);
        EXPECT_EQ(Kit::gTextureMaxHeight, c.expMaxH);
        EXPECT_EQ(Kit::gTextureMaxAspect, c.expAspect);
    }
}

// The palette format is in the device's list in both passes, so the caps bit alone decides whether
// it is reported as supported.
TEST(D3DInterface, Palette8CountsOnlyWithTheAlphaPaletteBit)
{
    for (bool alphaPalette : {false, true}) {
        D3DFixture f(320, 240, 32, false);
        auto& config = plat::GetSoftD3DConfig();
        config.textureFormats.push_back(plat::SoftD3DFormatPalette8());
        if (alphaPalette) config.caps.dpcTriCaps.dwTextureCaps |= plat::D3DPTEXTURECAPS_ALPHAPALETTE;
        f.Init();
        EXPECT_EQ((Kit::gTextureFormatsSupported & uint32_t(Kit::TextureFormat::Palette8)) != 0, alphaPalette);
        // The three lowest format bits stay set in both passes: adding the palette format takes
        // nothing away from the others.
        EXPECT_EQ(Kit::gTextureFormatsSupported & 7u, 7u);
    }
}

TEST(D3DInterface, DrawingCallsShareOneSceneUntilItEnds)
{
    D3DFixture f;
    const Kit::Color red(255, 0, 0, 255);
    Kit::gTextureFilterLinear = true; // whatever was set before, a scene starts with point filtering
    f.R().FillRect(Kit::Rect(0, 0, 4, 4), red, 0);
    f.R().FillRect(Kit::Rect(4, 4, 4, 4), red, 0);
    // The first fill opens the scene and the second finds it open, so two fills log one
    // BeginScene.
    EXPECT_EQ(D3DFixture::Calls("BeginScene").size(), 1u);
    EXPECT_FALSE(Kit::gTextureFilterLinear);
    f.R().EndScene();
    EXPECT_EQ(D3DFixture::Calls("EndScene").size(), 1u);
    // With the log emptied, the calls found below can only come from the second scene.
    plat::ClearSoftD3DLog();
    Kit::gTextureFilterLinear = true;
    f.R().DrawLine(0, 0, 5, 0, red, 0);
    EXPECT_EQ(D3DFixture::Calls("BeginScene").size(), 1u);
    EXPECT_FALSE(Kit::gTextureFilterLinear);
    // The flag alone would not show that the device was told, so the log is searched for the point
    // filter as well.
    bool pointSet = false;
    for (const auto& c : D3DFixture::Calls("SetTextureStageState"))
        if (c.a == plat::D3DTSS_MINFILTER && c.b == plat::D3DTFN_POINT) pointSet = true;
    EXPECT_TRUE(pointSet);
    // Minimised, nothing is drawn even with the scene open.
    f.app.mMinimised = true;
    EXPECT_FALSE(f.R().BeginDraw());
    f.app.mMinimised = false;
    // The refusal lasts only while the application is minimised; the same call succeeds as soon as
    // the flag is cleared.
    EXPECT_TRUE(f.R().BeginDraw());
}

// Mode 0 blends by the inverse of the source alpha, modes 1 and 2 both add to what is there. The
// source factor is the source alpha in all three, so modes 1 and 2 set the same pair of states.
TEST(D3DInterface, DrawModesChooseTheDestinationBlend)
{
    D3DFixture f;
    struct Case
    {
        Kit::DrawMode mode;
        uint32_t dest;
    };
    for (const Case& c : {Case{0, plat::D3DBLEND_INVSRCALPHA}, Case{1, plat::D3DBLEND_ONE}, Case{2, plat::D3DBLEND_ONE}}) {
        f.R().FillRect(Kit::Rect(0, 0, 1, 1), Kit::Color(1, 2, 3, 4), c.mode);
        EXPECT_EQ(D3DFixture::LastState(plat::D3DRENDERSTATE_DESTBLEND), c.dest) << c.mode;
        EXPECT_EQ(D3DFixture::LastState(plat::D3DRENDERSTATE_SRCBLEND), uint32_t(plat::D3DBLEND_SRCALPHA));
    }
}

TEST(D3DInterface, LinesRectanglesAndPolygonsSendTheirVertices)
{
    D3DFixture f;
    const Kit::Color c(10, 20, 30, 40);
    // Alpha comes first, then red, green and blue: 40 is 0x28, 10 is 0x0A, 20 is 0x14 and 30 is
    // 0x1E.
    const uint32_t packed = 0x280A141Eu;
    f.R().DrawLine(10, 10, 20, 10, c, 0);
    f.R().FillRect(Kit::Rect(0, 0, 4, 2), c, 0);
    auto draws = D3DFixture::Calls("DrawPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].a, uint32_t(plat::D3DPT_LINESTRIP));
    // A line is sent as three points: its start, its end, and one more half a pixel beyond the end
    // in both directions. Line coordinates themselves are not shifted.
    const float line[3][2] = {{10, 10}, {20, 10}, {20.5f, 10.5f}};
    ASSERT_EQ(draws[0].vertices.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(draws[0].vertices[i].sx, line[i][0]);
        EXPECT_EQ(draws[0].vertices[i].sy, line[i][1]);
        EXPECT_EQ(draws[0].vertices[i].color, packed);
    }
    EXPECT_EQ(draws[1].a, uint32_t(plat::D3DPT_TRIANGLESTRIP));
    // Rectangles are moved by minus half a pixel, so a width of 4 runs from -0.5 to 3.5 and a
    // height of 2 from -0.5 to 1.5. The order is top left, bottom left, top right, bottom right,
    // as a strip needs it.
    const float strip[4][2] = {{-0.5f, -0.5f}, {-0.5f, 1.5f}, {3.5f, -0.5f}, {3.5f, 1.5f}};
    ASSERT_EQ(draws[1].vertices.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(draws[1].vertices[i].sx, strip[i][0]);
        EXPECT_EQ(draws[1].vertices[i].sy, strip[i][1]);
        EXPECT_EQ(draws[1].vertices[i].rhw, 1.0f);
    }
    // Plain colours are drawn with no texture bound; one left over from an earlier blit would
    // otherwise be mixed into them.
    for (const auto& t : D3DFixture::Calls("SetTexture")) EXPECT_EQ(t.object, nullptr);

    // The scene is closed before the log is emptied, so the empty log below also shows that two
    // points do not even open a new scene.
    f.R().EndScene();
    plat::ClearSoftD3DLog();
    const Kit::Point two[2] = {Kit::Point(0, 0), Kit::Point(5, 5)};
    f.R().FillPolygon(two, 2, nullptr, c, 0, 0, 0);
    EXPECT_TRUE(plat::GetSoftD3DLog().empty());

    const Kit::Point triangle[3] = {Kit::Point(10, 10), Kit::Point(20, 10), Kit::Point(10, 20)};
    const Kit::Rect outside(100, 100, 10, 10);
    // The triangle lies wholly outside this clip, so nothing is left of it to draw.
    f.R().FillPolygon(triangle, 3, &outside, c, 0, 0, 0);
    EXPECT_TRUE(D3DFixture::Calls("DrawPrimitive").empty());
    const Kit::Rect around(0, 0, 50, 50);
    // The last two arguments move every point: (10, 10) arrives as (11, 12). The clip holds the
    // whole moved triangle, so it keeps its three vertices, and polygons get no half-pixel shift.
    f.R().FillPolygon(triangle, 3, &around, c, 0, 1, 2);
    draws = D3DFixture::Calls("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, uint32_t(plat::D3DPT_TRIANGLEFAN));
    ASSERT_EQ(draws[0].vertices.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(draws[0].vertices[i].sx, float(triangle[i].mX + 1));
        EXPECT_EQ(draws[0].vertices[i].sy, float(triangle[i].mY + 2));
    }
}

TEST(D3DInterface, AFailedDrawIsRecordedAndTheNextFrameFallsBackTo2D)
{
    plat::ResetSoftD3DConfig();
    plat::SetSoftD3DEnabled(true);
    {
        App3D app;
        ASSERT_TRUE(app.Is3DAccelerated());
        // The failure is injected only after the application has come up in 3-D, so it hits a draw
        // and not the set-up.
        plat::GetSoftD3DConfig().failNext["DrawPrimitive"] = plat::DDERR_SURFACELOST;
        app.mDisplay->GetScreenImage()->FillRect(Kit::Rect(0, 0, 4, 2), Kit::Color(1, 2, 3, 255), 0);
        EXPECT_EQ(Kit::gD3DErrorText, "DrawPrimitive (Rect): DDERR_SURFACELOST");
        // The same text is kept in the application's settings as well as in the global string.
        std::string stored;
        EXPECT_TRUE(app.ConfigReadString("Test3D\\RuntimeError", stored));
        EXPECT_EQ(stored, "DrawPrimitive (Rect): DDERR_SURFACELOST");
        // The display refuses the frame and drops 3-D; the application sets it up again in 2-D.
        app.Redraw(nullptr);
        EXPECT_FALSE(app.Is3DAccelerated());
        EXPECT_TRUE(app.mDisplay->IsInitialised());
        // Setting up again gives the display a screen image for 2-D, and the widget manager must
        // point to that one and not to the image of the dropped device.
        EXPECT_EQ(app.mWidgetManager->mScreenImage, app.mDisplay->GetScreenImage());
    }
    // The application is destroyed at the end of the block above, before the device settings it
    // ran with are reset.
    plat::ResetSoftD3DEnabled();
    plat::ResetSoftD3DConfig();
}

TEST(D3DInterface, AFailedDeviceSetUpGivesCode7AndTheGameGoesOnIn2D)
{
    {
        D3DFixture f;
        plat::GetSoftD3DConfig().failNext["CreateDevice"] = plat::E_OUTOFMEMORY;
        // The fixture's display is already running in 3-D; setting it up again meets the injected
        // failure, and the display ends up not initialised.
        EXPECT_EQ(f.display->InitDisplay(&f.window, true), 7);
        EXPECT_EQ(f.display->mErrorString, "3D init error: CreateDevice IID_IDirect3DHALDevice: E_OUTOFMEMORY");
        EXPECT_FALSE(f.display->IsInitialised());
    }
    plat::ResetSoftD3DConfig();
    plat::SetSoftD3DEnabled(true);
    {
        App3D app;
        ASSERT_TRUE(app.Is3DAccelerated());
        // Going to 2-D first means that the switch back has to create a device again, which is
        // where the failure waits.
        app.Set3DAcceleration(false, true);
        plat::GetSoftD3DConfig().failNext["CreateDevice"] = plat::E_OUTOFMEMORY;
        app.Set3DAcceleration(true, true);
        EXPECT_FALSE(app.Is3DAccelerated());
        // Unlike the bare display above, the application recovers by itself: 3-D is off but the
        // display works.
        EXPECT_TRUE(app.mDisplay->IsInitialised());
    }
    plat::ResetSoftD3DEnabled();
    plat::ResetSoftD3DConfig();
}

} // namespace
