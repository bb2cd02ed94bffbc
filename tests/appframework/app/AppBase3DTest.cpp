// What the application reads of the 3-D side: the capability test's verdict and the texture
// memory in the video report and the image dump, and the hardware-acceleration question at exit.
#include "appframework/D3DTestSupport.h"

#include "duzeze/appframework/app/detail/DevTools.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/display/D3DTester.h"
#include "duzeze/appframework/display/ImageTextureTiles.h"

#include "platform/sys/Files.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using d3dtest::D3DFixture;
using d3dtest::MakeImage;
using Kit::TextureFormat;

// One message box as the handler received it, kept so that a test can compare caption, text and
// flags after the box was answered.
struct Box
{
    std::string caption;
    std::string text;
    unsigned flags;
};

// Records every message box and answers with the given button.
class BoxRecorder
{
public:
    std::vector<Box> boxes;
    int answer = plat::IDYES;
    BoxRecorder()
    {
        // The handler keeps a pointer to this recorder and reads the answer when a box comes up,
        // so a test may set the answer after construction.
        plat::SetMessageBoxHandler([this](const std::string& caption, const std::string& text, unsigned flags) {
            boxes.push_back(Box{caption, text, flags});
            return answer;
        });
    }
    // Without this the handler would go on writing into a recorder that is gone.
    ~BoxRecorder() { plat::SetMessageBoxHandler(nullptr); }
};

// The line of the video report that starts with the prefix.
std::string ReportLine(const std::string& report, const std::string& prefix)
{
    // Finds the first occurrence anywhere in the report, so a prefix must not turn up earlier
    // inside another line. On a last line without "\r\n" the length becomes huge and substr stops
    // at the end of the text.
    const size_t at = report.find(prefix);
    if (at == std::string::npos) return "(none)";
    return report.substr(at, report.find("\r\n", at) - at);
}

TEST(AppBase3D, TheVerdictComesFromTheCapabilityTest)
{
    BoxRecorder recorder;
    D3DFixture f;
    // The cases below write the tester's two texts directly, so the verdict is checked without a
    // device that really fails.
    Kit::D3DTester& tester = *f.display->mTester;
    struct Case
    {
        const char* failure;
        const char* warning;
        bool supported, recommended;
        const char* line;
    };
    // A failure text takes away both answers; a warning alone takes away only the recommendation.
    // In the last case both are set and the failure decides, giving "Unsupported". The mode reads
    // "On" throughout because these texts don't switch acceleration.
    const Case cases[] = {
        {"", "", true, true, "3D-Mode is On (3D is Recommended on this system)"},
        {"", "Unsupported video card: X", true, false, "3D-Mode is On (3D is Supported on this system)"},
        {"Not enough video memory.", "", false, false, "3D-Mode is On (3D is Unsupported on this system)"},
        {"Alpha blend Not Supported", "Unsupported video card: X", false, false,
         "3D-Mode is On (3D is Unsupported on this system)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        tester.mFailureReason = c.failure;
        tester.mWarning = c.warning;
        EXPECT_EQ(f.app.Is3DSupported(), c.supported);
        EXPECT_EQ(f.app.Is3DRecommended(), c.recommended);
        // The recorder keeps boxes from earlier passes, and the checks below need exactly one, at
        // index 0.
        recorder.boxes.clear();
        f.app.ShowVideoStats();
        ASSERT_EQ(recorder.boxes.size(), 1u);
        EXPECT_EQ(ReportLine(recorder.boxes[0].text, "3D-Mode"), c.line);
    }
    // No test has run: neither.
    f.app.mDisplay = nullptr;
    // Without a display there is no tester to ask, and both answers must come out false.
    EXPECT_FALSE(f.app.Is3DSupported());
    EXPECT_FALSE(f.app.Is3DRecommended());
}

TEST(AppBase3D, TheTestThatFailsAtTheDeviceLeaves3DUnsupported)
{
    plat::ResetSoftD3DConfig();
    // Must come before the application is built, because creating its window runs the capability
    // test.
    plat::SetSoftD3DEnabled(false);
    {
        d3dtest::App3D app;
        // The tester is there even though the device failed, so the false answers below come from
        // its result and not from a missing display.
        ASSERT_NE(app.mDisplay->mTester, nullptr);
        EXPECT_FALSE(app.Is3DAccelerated());
        EXPECT_FALSE(app.Is3DSupported());
        EXPECT_FALSE(app.Is3DRecommended());
    }
    // Runs after the inner block, so the application also shuts down with the device still
    // disabled.
    plat::ResetSoftD3DEnabled();
}

TEST(AppBase3D, TextureMemoryIsReportedByFormat)
{
    BoxRecorder recorder;
    // The last argument holds back the set-up until Init below, so that the palette capability and
    // format can be added first.
    D3DFixture f(320, 240, 32, false);
    auto& config = plat::GetSoftD3DConfig();
    config.caps.dpcTriCaps.dwTextureCaps |= plat::D3DPTEXTURECAPS_ALPHAPALETTE;
    config.textureFormats.push_back(plat::SoftD3DFormatPalette8());
    f.Init();

    // 300 x 100 with alpha: pieces 256 x 128 and 64 x 128 in A8R8G8B8, 4 bytes a texel.
    auto alpha = MakeImage(300, 100, d3dtest::PositionPixels(300, 100, 0x80));
    // Opaque 64 x 64: one R5G6B5 piece, 2 bytes a texel.
    auto opaque = MakeImage(64, 64, std::vector<uint32_t>(64 * 64, 0xFF102030u));
    // Alpha 32 x 32 preferring 4444: one A4R4G4B4 piece, twice.
    auto small1 = MakeImage(32, 32, std::vector<uint32_t>(32 * 32, 0x80102030u));
    auto small2 = MakeImage(32, 32, std::vector<uint32_t>(32 * 32, 0x40102030u));
    // The preference has to be set before PrepareImageTexture, which picks the format.
    small1->mTextureFlags = small2->mTextureFlags = Kit::Prefer4444;
    // Palettised 8 x 8: one byte a texel and 1024 for the palette.
    auto palettised = MakeImage(8, 8, std::vector<uint32_t>(64, 0x80102030u));
    // 8 x 8 texels plus the palette make 64 + 1024 = 1088 bytes.
    ASSERT_TRUE(palettised->Palettise());
    // An image without texture data counts nowhere.
    auto untextured = MakeImage(16, 16, std::vector<uint32_t>(256, 0x80102030u));

    // The untextured image is left out here on purpose; it stays alive while the report is made.
    for (Kit::MemoryImage* image : {alpha.get(), opaque.get(), small1.get(), small2.get(), palettised.get()})
        ASSERT_TRUE(f.R().PrepareImageTexture(image));

    struct Expected
    {
        Kit::MemoryImage* image;
        bool textured;
        int64_t bytes;
        TextureFormat format;
    };
    // For the first image, width 300 is split into 256 + 44, the 44 grows to 64 and the height 100
    // to 128: (32768 + 8192) * 4 = 163840 bytes.
    const Expected expected[] = {
        {alpha.get(), true, (256 * 128 + 64 * 128) * 4, TextureFormat::A8R8G8B8},
        {opaque.get(), true, 64 * 64 * 2, TextureFormat::R5G6B5},
        {small1.get(), true, 32 * 32 * 2, TextureFormat::A4R4G4B4},
        {palettised.get(), true, 8 * 8 + 1024, TextureFormat::Palette8},
        {untextured.get(), false, 0, TextureFormat::None},
    };
    for (const Expected& e : expected) {
        // Both start with values that are wrong for the untextured image, so the call has to write
        // 0 and None even when it returns false.
        int64_t bytes = -1;
        TextureFormat format = TextureFormat::A8R8G8B8;
        EXPECT_EQ(Kit::GetTextureMemory(*e.image, bytes, format), e.textured);
        EXPECT_EQ(bytes, e.bytes);
        EXPECT_EQ(format, e.format);
        // The image dump's texture column.
        const Kit::detail::ImageMemory memory = Kit::detail::MeasureImageMemory(*e.image);
        // The dump has to agree with GetTextureMemory, including 0 bytes for an image without a
        // texture.
        EXPECT_EQ(memory.texture, e.bytes);
        EXPECT_EQ(memory.textureFormat, int32_t(e.format));
    }

    f.app.ShowVideoStats();
    ASSERT_EQ(recorder.boxes.size(), 1u);
    const std::string& report = recorder.boxes[0].text;
    // 163840 + 8192 + 2 x 2048 + 1088 = 177216 bytes.
    EXPECT_EQ(ReportLine(report, "Texture Memory"), "Texture Memory: 173 KB");
    // The first number counts images, not pieces: the 300 x 100 image has two pieces and still
    // shows as 1.
    EXPECT_EQ(ReportLine(report, "A8R8G8B8"), "A8R8G8B8: 1 - 160 KB");
    EXPECT_EQ(ReportLine(report, "A4R4G4B4"), "A4R4G4B4: 2 - 4 KB");
    EXPECT_EQ(ReportLine(report, "R5G6B5"), "R5G6B5: 1 - 8 KB");
    EXPECT_EQ(ReportLine(report, "Palette8"), "Palette8: 1 - 1 KB");
}

// The question at exit, in a per-user folder of the test's own.
class AccelerationAtExit : public ::testing::Test
{
protected:
    std::string mRoot;
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = QUORVALE_BINARY_DIR "/accel_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mRoot = tmpl;
        // The settings then land in config.ini directly below this folder, where the tests delete
        // it between cases.
        SetAppDataFolder(mRoot + "/");
        plat::ResetSoftD3DConfig();
        plat::SetSoftD3DEnabled(true);
        // A global that outlives the application, so it is cleared before and after each test.
        Kit::gD3DBeginSceneFailed = false;
    }
    void TearDown() override
    {
        Kit::gD3DBeginSceneFailed = false;
        plat::ResetSoftD3DEnabled();
        plat::ResetSoftD3DConfig();
        SetAppDataFolder("");
        plat::RemoveTree(mRoot);
    }
    // "Is3D" as stored: "True", "False" or "absent".
    static std::string StoredIs3D()
    {
        // A new application reads the setting back from storage, so the result doesn't depend on
        // what the tested one held in memory. A failed read means that the key is missing, which
        // the tests tell apart from a stored "False".
        Kit::AppBase reader;
        bool value = false;
        if (!reader.ConfigReadBool("Is3D", value)) return "absent";
        return value ? "True" : "False";
    }
};

const char* const kCaption = " Hardware Acceleration Confirmation";
const char* const kSwitchedOn =
    "Hardware Acceleration was switched on during this session.\r\nIf this resulted in slower performance, it "
    "should be switched off.\r\nWould you like to keep Hardware Acceleration switched on?";
const char* const kNotWorking =
    "Hardware Acceleration may not have been working correctly during this session.\r\nIf you noticed graphics "
    "problems, you may want to turn off Hardware Acceleration.\r\nWould you like to keep Hardware Acceleration "
    "switched on?";

TEST_F(AccelerationAtExit, TheChoiceIsKeptOrAskedFor)
{
    enum Stored
    {
        None,
        StoredTrue,
        StoredFalse
    };
    struct Case
    {
        const char* name;
        bool switched;    // 3-D switched off and, when end3D, on again during the run
        bool end3D;       // 3-D on at the end
        Stored stored;    // "Is3D" before the exit
        bool recommended; // the test passed without a warning
        bool problem;     // 3-D drawing went wrong
        bool screensaver;
        int answer;
        const char* box; // the text of the one box, or null
        const char* is3D;
    };
    // The rules at exit, as the rows show them. After a switch, a stored or recommended choice is
    // overwritten with the final state without a question. If neither holds and 3-D is on, the
    // user is asked: yes stores "True", no leaves the key absent. If drawing went wrong and that
    // question wasn't put, the other one is, and its answer is stored either way. A screensaver
    // run doesn't ask.
    const Case cases[] = {
        {"stored: written again, no question", true, true, StoredFalse, false, false, false, plat::IDNO, nullptr,
         "True"},
        {"stored, now off", true, false, StoredTrue, false, false, false, plat::IDYES, nullptr, "False"},
        {"recommended: written", true, false, None, true, false, false, plat::IDYES, nullptr, "False"},
        {"recommended and on", true, true, None, true, false, false, plat::IDNO, nullptr, "True"},
        {"not recommended, on, kept", true, true, None, false, false, false, plat::IDYES, kSwitchedOn, "True"},
        {"not recommended, on, refused", true, true, None, false, false, false, plat::IDNO, kSwitchedOn, "absent"},
        {"not recommended, off", true, false, None, false, false, false, plat::IDYES, nullptr, "absent"},
        {"one question only", true, true, None, false, true, false, plat::IDNO, kSwitchedOn, "absent"},
        {"no switch, nothing wrong", false, true, None, false, false, false, plat::IDNO, nullptr, "absent"},
        {"drawing went wrong, refused", false, true, None, true, true, false, plat::IDNO, kNotWorking, "False"},
        {"drawing went wrong, kept", false, true, StoredTrue, true, true, false, plat::IDYES, kNotWorking, "True"},
        {"drawing went wrong after a stored switch", true, true, StoredTrue, false, true, false, plat::IDNO,
         kNotWorking, "False"},
        {"drawing went wrong, screensaver", false, true, None, true, true, true, plat::IDNO, nullptr, "absent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise the value stored by the previous case would carry over into this one.
        std::filesystem::remove(mRoot + "/config.ini");
        // Declared outside the inner block, because the question comes up while the application is
        // being destroyed at the end of that block.
        BoxRecorder recorder;
        recorder.answer = c.answer;
        {
            d3dtest::App3D app;
            ASSERT_TRUE(app.Is3DAccelerated());
            // Has to follow the construction: the capability test run with the new window erases
            // "Is3D", so a value written earlier would be lost.
            if (c.stored != None) app.ConfigWriteBool("Is3D", c.stored == StoredTrue);
            if (c.switched) {
                // Off and on again counts as a switch although the state ends where it began; the
                // first row relies on that.
                app.Set3DAcceleration(false, true);
                if (c.end3D) app.Set3DAcceleration(true, true);
                ASSERT_EQ(app.Is3DAccelerated(), c.end3D);
            }
            // Any warning text will do; it takes away the recommendation and leaves 3-D supported.
            if (!c.recommended) app.mDisplay->mTester->mWarning = "Unsupported video card: X";
            ASSERT_EQ(app.Is3DRecommended(), c.recommended);
            // Raised only after the switches, as setting up the display again can clear it.
            Kit::gD3DBeginSceneFailed = c.problem;
            app.mScreensaverMode = c.screensaver;
            // Drops anything shown so far, so that only boxes from the exit are counted.
            recorder.boxes.clear();
        }
        if (c.box) {
            // Exactly one box, even in the row where both a switch and a drawing problem would
            // give reason to ask.
            ASSERT_EQ(recorder.boxes.size(), 1u);
            EXPECT_EQ(recorder.boxes[0].caption, kCaption);
            EXPECT_EQ(recorder.boxes[0].text, c.box);
            EXPECT_EQ(recorder.boxes[0].flags, plat::MB_YESNO | plat::MB_ICONQUESTION);
        } else {
            EXPECT_TRUE(recorder.boxes.empty());
        }
        // StoredIs3D creates and destroys an application of its own, which must not exit with the
        // problem still flagged.
        Kit::gD3DBeginSceneFailed = false;
        EXPECT_EQ(StoredIs3D(), c.is3D);
    }
}

TEST_F(AccelerationAtExit, AFreshCapabilityTestErasesTheKeptChoiceAndALaterOneDoesNot)
{
    {
        // This application never opens a window, so no capability test runs and the value stays
        // for the next one to erase.
        Kit::AppBase writer;
        writer.ConfigWriteBool("Is3D", true);
    }
    ASSERT_EQ(StoredIs3D(), "True");
    {
        d3dtest::App3D app; // the window's creation tests the device afresh
        ASSERT_NE(app.mDisplay->mTester, nullptr);
        // Read while the application is still running, so the erasing is due to its start and not
        // to its exit.
        EXPECT_EQ(StoredIs3D(), "absent");
        app.ConfigWriteBool("Is3D", false);
        app.Set3DAcceleration(true, true); // the display again, with the test's result kept
        // Still "False" although 3-D was just turned on: setting up the display again neither
        // erases nor rewrites the key. The check stays inside the block because the exit can write
        // the key itself.
        EXPECT_EQ(StoredIs3D(), "False");
    }
}

TEST_F(AccelerationAtExit, AFailedPresentClearsTheProblem)
{
    BoxRecorder recorder;
    {
        d3dtest::App3D app;
        ASSERT_TRUE(app.Is3DAccelerated());
        // A failing draw makes the next frame fail; the application sets the display up again in 2-D.
        plat::GetSoftD3DConfig().failNext["DrawPrimitive"] = plat::DDERR_SURFACELOST;
        // Issues the draw that hits the failure planned above; the error shows up at the next
        // frame.
        app.mDisplay->GetScreenImage()->FillRect(Kit::Rect(0, 0, 4, 2), Kit::Color(1, 2, 3, 255), 0);
        // Set by hand before Redraw, so that finding it false afterwards proves that the fallback
        // to 2-D cleared it.
        Kit::gD3DBeginSceneFailed = true;
        app.Redraw(nullptr);
        ASSERT_FALSE(app.Is3DAccelerated());
        EXPECT_FALSE(Kit::gD3DBeginSceneFailed);
        recorder.boxes.clear();
    }
    // Checked after the block, once the application has exited: with the flag cleared, there is
    // nothing left to ask about.
    EXPECT_TRUE(recorder.boxes.empty());
}

} // namespace
