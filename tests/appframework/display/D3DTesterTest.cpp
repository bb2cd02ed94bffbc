// The 3-D capability test: its verdict with and without the device, the card lists and the driver
// year, video memory, texture formats, the colour tolerance, failures of the device, the read-back
// of 24- and 16-bit targets, and that the display tests once.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/display/D3DTester.h"
#include "duzeze/appframework/display/DDInterface.h"

#include "platform/d3d/SoftD3D.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawDevice.h"
#include "platform/ddraw/Presenter.h"
#include "platform/win/NullWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <utime.h>

namespace {

namespace fs = std::filesystem;
using Kit::D3DTester;

// The device switched on, a 1024 x 768 x 32 desktop, and a scratch folder as the current
// directory (where the card lists are read); everything put back afterwards.
class D3DTesterTest : public ::testing::Test
{
protected:
    // The process id in its name keeps test processes running side by side out of each other's
    // card lists.
    fs::path folder;
    fs::path previous;
    // Tests change this and then call ForceDesktop, which hands it over again.
    plat::DesktopMode desktop;

    void SetUp() override
    {
        plat::ResetSoftD3DConfig();
        plat::SetSoftD3DEnabled(true);
        desktop.width = 1024;
        desktop.height = 768;
        desktop.bitsPerPixel = 32;
        plat::SetDesktopModeOverride(&desktop);
        previous = fs::current_path();
        folder = fs::temp_directory_path() / ("d3dtester-" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id could hold card lists that would
        // change the verdicts.
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    void TearDown() override
    {
        // The process leaves the folder before it is deleted, so that its current directory does
        // not vanish under it.
        fs::current_path(previous);
        fs::remove_all(folder);
        // The override was given the address of a member of this fixture, so it is withdrawn
        // before the fixture goes away.
        plat::SetDesktopModeOverride(nullptr);
        plat::ResetSoftD3DEnabled();
        plat::ResetSoftD3DConfig();
    }
    void ForceDesktop() { plat::SetDesktopModeOverride(&desktop); }
    // A bare name lands in the scratch folder, the current directory during a test. The temporary
    // stream closes at the end of the statement, so the text is on disk before the tester reads
    // it.
    static void Write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
    // A driver file written in the given year.
    std::string DriverFrom(int year)
    {
        const std::string path = (folder / ("driver" + std::to_string(year) + ".sys")).string();
        Write(path, "driver");
        std::tm when{};
        // Years count from 1900 here, so 2001 is stored as 101. Months count from 0, so 5 is June;
        // a date in the middle of the year stays in that year in whatever time zone it is read.
        when.tm_year = year - 1900;
        when.tm_mon = 5;
        when.tm_mday = 1;
        const time_t t = timegm(&when);
        utimbuf times{t, t};
        ::utime(path.c_str(), &times);
        return path;
    }
    // The whole test on a device of its own; returns the tester for its texts.
    std::unique_ptr<D3DTester> RunTest(uint32_t minimumMB = 8)
    {
        auto tester = std::make_unique<D3DTester>();
        // The first threshold is the one the tests vary: less memory than this fails the test
        // outright.
        tester->SetVidMemoryThresholds(minimumMB, 32);
        tester->Run(nullptr, nullptr);
        return tester;
    }
};

TEST_F(D3DTesterTest, PassesWithTheDeviceAndFailsAtTheInterfaceWithout)
{
    auto passed = RunTest();
    EXPECT_EQ(passed->mFailureReason, "");
    EXPECT_EQ(passed->mWarning, "");
    EXPECT_TRUE(passed->PassedWithoutWarning());
    EXPECT_TRUE(Kit::gTest3DTextures32);
    // Everything made is given back.
    EXPECT_EQ(passed->mDevice, nullptr);
    EXPECT_EQ(passed->mDD, nullptr);
    EXPECT_EQ(passed->mRenderTarget, nullptr);

    // The passing tester is finished by now, so switching the device off affects only the second
    // one, which stops at the first interface it asks for.
    plat::SetSoftD3DEnabled(false);
    auto failed = RunTest();
    EXPECT_EQ(failed->mFailureReason, "DXError - QueryInterface IID_IDirect3D7: DSERR_NOINTERFACE");
}

// A match in the refused list wins even when the accepted list matches too. If an accepted list
// exists it alone decides, otherwise a known maker or a recent enough driver is sufficient.
// Entries are trimmed, ignore case and may match part of the description: "graphics 30" is found
// in "Acme Graphics 3000".
TEST_F(D3DTesterTest, CardsAreJudgedByTheListsOrByMakerAndDriverYear)
{
    struct Case
    {
        const char* name;
        const char* description;
        int driverYear;
        // Null and empty differ: null leaves the file out, while an empty text creates a file
        // without entries. An empty accepted list accepts no card, not even one of a known maker.
        const char* refused; // contents of "vhwb.dat", null for none
        const char* accepted; // contents of "vhw.dat", null for none
        bool supported;
    };
    const Case cases[] = {
        {"maker in capitals", "Some NVIDIA GeForce", 2001, nullptr, nullptr, true},
        {"radeon", "Radeon 9000", 2001, nullptr, nullptr, true},
        {"no maker, old driver", "Acme Graphics 3000", 2001, nullptr, nullptr, false},
        {"no maker, new driver", "Acme Graphics 3000", 2003, nullptr, nullptr, true},
        {"refused, trimmed, other case", "Acme Graphics 3000", 2003, "other\n  acme GRAPHICS \t\n", "Acme\n", false},
        {"accepted by list", "Acme Graphics 3000", 2001, nullptr, "foo\n\n graphics 30 \n", true},
        {"empty accepted list", "Some NVIDIA GeForce", 2003, nullptr, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lists written for the case before are removed, so that null really means no file.
        fs::remove("vhw.dat");
        fs::remove("vhwb.dat");
        if (c.refused) Write("vhwb.dat", c.refused);
        if (c.accepted) Write("vhw.dat", c.accepted);
        plat::GetSoftD3DConfig().description = c.description;
        plat::GetSoftD3DConfig().driver = DriverFrom(c.driverYear);
        auto tester = RunTest();
        // The year comes from the modification time of the driver file, which DriverFrom has set.
        EXPECT_EQ(tester->mDriverYear, uint32_t(c.driverYear));
        // An unsupported card only earns a warning; the failure reason stays empty.
        EXPECT_EQ(tester->mFailureReason, "");
        EXPECT_EQ(tester->mWarning, c.supported ? "" : std::string("Unsupported video card: ") + c.description);
    }
}

TEST_F(D3DTesterTest, VideoMemoryAndTextureFormatsDecideTheVerdict)
{
    // 4 MB of the card plus the desktop's 3 MB is 7 MB, below 8.
    desktop.videoMemory = 4u << 20;
    // The desktop's share is 1024 x 768 x 4 bytes, which is exactly 3 MB.
    ForceDesktop();
    EXPECT_EQ(RunTest(8)->mFailureReason, "Not enough video memory.");
    // A total equal to the minimum is enough: 7 MB against 7 passes.
    EXPECT_EQ(RunTest(7)->mFailureReason, "");
    // Plenty of memory from here on, so that only the formats can change the verdict.
    desktop.videoMemory = 256u << 20;
    ForceDesktop();

    // Assigning the list replaces the default formats. With only the 16-bit alpha format left, the
    // test passes with a warning and 32-bit textures are turned off.
    plat::GetSoftD3DConfig().textureFormats = {plat::SoftD3DFormatA4R4G4B4()};
    auto only16 = RunTest();
    EXPECT_EQ(only16->mWarning, "A8R8G8B8 texture format not supported.");
    EXPECT_EQ(only16->mFailureReason, "");
    EXPECT_FALSE(Kit::gTest3DTextures32);

    // This format has no alpha, so neither of the two usable ones is present and the warning
    // becomes a failure.
    plat::GetSoftD3DConfig().textureFormats = {plat::SoftD3DFormatR5G6B5()};
    EXPECT_EQ(RunTest()->mFailureReason, "A4R4G4B4 and A8R8G8B8 texture formats not supported.");
}

TEST_F(D3DTesterTest, DeviceFailuresAndWrongBlendsBecomeTheFailureReason)
{
    plat::GetSoftD3DConfig().failNext["CreateDevice"] = plat::E_OUTOFMEMORY;
    EXPECT_EQ(RunTest()->mFailureReason, "DXError - CreateDevice: E_OUTOFMEMORY");
    // The injected failure is used up by the run above; this run gets past CreateDevice and as far
    // as the blend check.
    plat::GetSoftD3DConfig().faultyBlend = true;
    EXPECT_EQ(RunTest()->mFailureReason, "Alpha blend Not Supported");
}

TEST_F(D3DTesterTest, OnlyColoursFartherThan768CountAgainstTheExpectedOne)
{
    Kit::D3DTestImage picture;
    picture.Create(10, 10);
    // 16 off in each channel: 3 x 256 = 768 does not count.
    picture.FillRect(0, 0, 10, 10, 0xFF8F108F);
    int32_t count = -1;
    EXPECT_TRUE(picture.CheckUniformColor(0x7F007F, count, 10, 10));
    EXPECT_EQ(count, 0);
    // 28 off in red alone: 784 counts.
    picture.FillRect(3, 4, 1, 1, 0xFF9B007F);
    // Red is 0x9B against 0x7F, a difference of 28, and 28 x 28 = 784. One such pixel is enough to
    // fail the whole picture.
    EXPECT_FALSE(picture.CheckUniformColor(0x7F007F, count, 10, 10));
    EXPECT_EQ(count, 1);
    // The alpha bytes differ by 255 here and add nothing to the distance.
    EXPECT_EQ(Kit::ColorDistanceSquared(0xFF000000, 0x00101010), 768);
}

TEST_F(D3DTesterTest, RenderTargetsReadBackBy32And16BitsAnd24BitIsRefused)
{
    void* object = nullptr;
    ASSERT_EQ(plat::DirectDrawCreateEx(nullptr, &object, plat::IID_IDirectDraw7, nullptr), plat::DD_OK);
    auto* dd = static_cast<plat::IDirectDraw7*>(object);
    // Makes a 2 x 1 off-screen surface of the given depth. The caller owns the reference it gets
    // back.
    auto surface = [&](uint32_t bits) {
        plat::DDSURFACEDESC2 desc;
        desc.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_PIXELFORMAT;
        desc.width = 2;
        desc.height = 1;
        desc.caps.caps = plat::DDSCAPS_OFFSCREENPLAIN;
        desc.pixelFormat = plat::PixelFormatOfDepth(bits);
        plat::IDirectDrawSurface7* s = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), plat::DD_OK);
        return s;
    };
    D3DTester tester;
    tester.mPicture.Create(2, 1);
    // The target is put in by hand, without Run, to try the read-back alone; the picture has been
    // given the same 2 x 1 size.
    tester.mRenderTarget = surface(16);
    plat::DDSURFACEDESC2 desc;
    ASSERT_EQ(tester.mRenderTarget->Lock(nullptr, &desc, plat::DDLOCK_WAIT, nullptr), plat::DD_OK);
    const uint16_t pixels[2] = {0xFFFF, 0xF800};
    // A single row is written, so the surface's pitch does not matter.
    std::memcpy(desc.surface, pixels, sizeof(pixels));
    tester.mRenderTarget->Unlock(nullptr);
    tester.CopyPrimary();
    // The top bits of each 5-6-5 channel at the top of its byte, low bits zero.
    EXPECT_EQ(tester.mPicture.mPixels[0], 0xFFF8FCF8u);
    // The red field of 0xF800 is 31, and 31 shifted up by 3 is 0xF8. Green in the white pixel has
    // six bits: 63 shifted up by 2 is 0xFC.
    EXPECT_EQ(tester.mPicture.mPixels[1], 0xFFF80000u);
    // The pointer is about to be overwritten, and with it the only way to give this surface back.
    tester.mRenderTarget->Release();

    tester.mRenderTarget = surface(24);
    try {
        tester.CopyPrimary();
        ADD_FAILURE() << "no exception";
    } catch (const D3DTester::TestException& e) {
        EXPECT_EQ(e.Text(), "Can't test 24-bit mode.");
    }
    // Left unlocked.
    ASSERT_EQ(tester.mRenderTarget->Lock(nullptr, &desc, plat::DDLOCK_WAIT, nullptr), plat::DD_OK);
    tester.mRenderTarget->Unlock(nullptr);
    // The 24-bit surface is not released by hand as the other was; it is left to Cleanup, which
    // runs while the DirectDraw object still exists.
    tester.Cleanup();
    dd->Release();
}

TEST_F(D3DTesterTest, TheDisplayTestsOnceAndTurns3DOnWhenItPasses)
{
    Kit::AppBase app;
    plat::NullWindow window;
    app.mWidth = 320;
    app.mHeight = 240;
    app.mColourDepth = 32;
    app.m3DWanted = true;
    // The display runs the capability test when asked to, and both flags stay set for the second
    // set-up.
    app.m3DTestRequested = true;
    window.Create("display", 320, 240, true);
    Kit::DDInterface display(&app);
    ASSERT_EQ(display.InitDisplay(&window, true), 0) << display.mErrorString;
    ASSERT_NE(display.mTester, nullptr);
    EXPECT_TRUE(display.mIs3D);
    Kit::D3DTester* first = display.mTester;
    // A failure injected into the test's device would show if it ran again.
    plat::GetSoftD3DConfig().failNext["EnumTextureFormats"] = plat::E_OUTOFMEMORY;
    ASSERT_EQ(display.InitDisplay(&window, true), 0) << display.mErrorString;
    // The same tester object is still there, so its verdict was reused and not worked out again.
    EXPECT_EQ(display.mTester, first);
    EXPECT_EQ(display.mTestFailureReason, "");
    EXPECT_TRUE(display.mIs3D);
}

} // namespace
