/*
 * Checks how a memory image keeps its pixel array consistent with the data derived from it: the
 * premultiplied native copy, the alpha and additive run lengths and the transparency flags. The
 * getters build these forms on demand, and a change to the pixels drops them and raises a change
 * count. The pixel array may itself be dropped while the native copy remains, and GetPixels then
 * rebuilds it from that copy, with some rounding at partial alpha. Pixel arrays end in a guard
 * word, which several tests read one place past the last pixel.
 */
#include "duzeze/appframework/graphics/AppServices.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/StandaloneAppServices.h"
#include "platform/sys/PixelMemory.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Kit;

namespace {

// Copies one byte per pixel out of the image, because the array belongs to the image and goes away
// when its pixels change.
std::vector<uint8_t> Runs(MemoryImage& img)
{
    const uint8_t* r = img.GetAlphaRunLengths();
    return std::vector<uint8_t>(r, r + img.PixelCount());
}

// The colour bits are the same for each pixel, so only alpha can split a run.
uint32_t Alpha(uint32_t a)
{
    return (a << 24) | 0x123456;
}

} // namespace

TEST(MemoryImage, RegistersWithItsServicesForItsWholeLife)
{
    // Declared before the images so that it is still alive when their destructors take them off
    // its list.
    StandaloneAppServices services;
    {
        MemoryImage img(&services);
        EXPECT_TRUE(services.HasImage(&img));
        MemoryImage copy(img);
        EXPECT_TRUE(services.HasImage(&copy));
        EXPECT_EQ(copy.mApp, &services);
    }
    EXPECT_TRUE(services.GetImages().empty());
}

TEST(MemoryImage, RunLengthsOfRows)
{
    struct Case
    {
        std::vector<uint32_t> alphas;
        std::vector<uint8_t> runs;
    };
    // Each entry counts the pixels from its own position to the end of its run. In the first row
    // the two clear pixels give 2, 1, the partial one gives 1 and the three opaque ones give 3, 2,
    // 1.
    const Case cases[] = {
        {{0, 0, 128, 255, 255, 255}, {2, 1, 1, 3, 2, 1}},
        {{255, 0}, {1, 1}},
        {{7, 8, 9}, {3, 2, 1}}, // every partial alpha is one class
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> px;
        for (uint32_t a : c.alphas)
            px.push_back(Alpha(a));
        MemoryImage img;
        img.SetPixels(px.data(), int32_t(px.size()), 1, true);
        EXPECT_EQ(Runs(img), c.runs);
    }
}

TEST(MemoryImage, RunLengthsOfALongOpaqueRowAreCappedAndNeverCrossRows)
{
    std::vector<uint32_t> px(300 * 2, 0xFF000000u);
    MemoryImage img;
    img.SetPixels(px.data(), 300, 2, true);
    std::vector<uint8_t> expected;
    // The distance to the row's end runs from 300 down to 1 but has to fit a byte. Columns 0 to 45
    // have 300 to 255 pixels left and are all stored as 255; the other 254 columns count down to
    // 1.
    for (int i = 0; i < 46; ++i)
        expected.push_back(255);
    for (int v = 254; v >= 1; --v)
        expected.push_back(uint8_t(v));
    ASSERT_EQ(expected.size(), 300u);
    std::vector<uint8_t> runs = Runs(img);
    EXPECT_EQ(std::vector<uint8_t>(runs.begin(), runs.begin() + 300), expected);
    EXPECT_EQ(std::vector<uint8_t>(runs.begin() + 300, runs.end()), expected);

    // In an image one pixel wide each run ends with its row, so the equal pixels below do not
    // lengthen it.
    std::vector<uint32_t> column(5, 0xFF000000u);
    MemoryImage narrow;
    narrow.SetPixels(column.data(), 1, 5, true);
    EXPECT_EQ(Runs(narrow), std::vector<uint8_t>(5, 1));
}

TEST(MemoryImage, NativeRoundTrip)
{
    StandaloneAppServices services;
    struct Case
    {
        // Rounding down twice loses a little: red 255 at alpha 0x80 gives (255 x 129) >> 8 = 128,
        // and back (128 << 8) / 129 = 254, or 0xFE. At alpha 255 the factor is 256 and nothing is
        // lost.
        uint32_t pixel, native, back;
    };
    // native channel = (v * (a + 1)) >> 8; back = ((n << 8) / (a + 1)) with the channel mask.
    const Case cases[] = {
        {0xFFFF8001u, 0xFFFF8001u, 0xFFFF8001u},
        {0x80FF0000u, 0x80800000u, 0x80FE0000u},
        {0x00FFFFFFu, 0x00000000u, 0x00000000u},
        {0x400A0B0Cu, 0x40020203u, 0x4007070Bu},
    };
    for (const Case& c : cases) {
        MemoryImage img(&services);
        img.SetPixels(&c.pixel, 1, 1, true);
        const uint32_t* native = img.GetNativePremultipliedPixels(services.GetNativeDisplay());
        EXPECT_EQ(native[0], c.native) << std::hex << c.pixel;
        // Drop the pixel array so that the next GetPixels undoes the premultiplication.
        plat::FreePixels(img.mBits);
        // A null array is what makes GetPixels rebuild from the native copy; it also keeps the
        // freed address from being used again.
        img.mBits = nullptr;
        EXPECT_EQ(img.GetPixels()[0], c.back) << std::hex << c.pixel;
        EXPECT_EQ(img.mBits[1], MemoryImage::kGuardWord);
    }
}

TEST(MemoryImage, NativeCopyIn565Layout)
{
    StandaloneAppServices services;
    // The layout is chosen before the native copy is built, because the copy is packed for the
    // display it is given.
    services.mDisplay = NativeDisplay::Rgb565();
    uint32_t px = 0xFFFFFFFFu;
    MemoryImage img(&services);
    img.SetPixels(&px, 1, 1, true);
    // Alpha stays in the top byte while the 5, 6 and 5 colour bits fill the low 16, all ones for
    // white.
    EXPECT_EQ(img.GetNativePremultipliedPixels(services.mDisplay)[0], 0xFF00FFFFu);
    plat::FreePixels(img.mBits);
    img.mBits = nullptr;
    // 5 and 6 bits come back as the top bits of 8: 0xF8, 0xFC, 0xF8.
    EXPECT_EQ(img.GetPixels()[0], 0xFFF8FCF8u);
}

TEST(MemoryImage, SetPixelsWithItsOwnArrayChangesNothing)
{
    uint32_t px[4] = {0xFF000000u, 0, 0x80000000u, 0xFF000000u};
    MemoryImage img;
    img.SetPixels(px, 2, 2, true);
    // The address is kept to show that passing the image its own array leaves even the cached run
    // lengths in place.
    const uint8_t* runs = img.GetAlphaRunLengths();
    int32_t count = img.mBitsChangedCount;
    img.SetPixels(img.GetPixels(), 2, 2, true);
    EXPECT_EQ(img.mBitsChangedCount, count);
    EXPECT_EQ(img.mRLAlphaData, runs);

    // Equal values from another array still count as a change, which drops the runs; the address
    // in runs must not be read after this.
    img.SetPixels(px, 2, 2, false);
    EXPECT_EQ(img.mBitsChangedCount, count + 1);
    EXPECT_EQ(img.mRLAlphaData, nullptr);
}

TEST(MemoryImage, BlankImagesAndAlphaFlags)
{
    MemoryImage img;
    img.CreateBlank(3, 2);
    EXPECT_TRUE(img.mHasTrans);
    EXPECT_TRUE(img.mHasAlpha);
    // A blank image has a size but no array yet. GetPixels creates it, zeroed and with its guard
    // word, and until a rescan both flags stay set.
    EXPECT_EQ(img.mBits, nullptr);
    uint32_t* px = img.GetPixels();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(px[i], 0u);
    EXPECT_EQ(px[6], MemoryImage::kGuardWord);
    img.RescanAlpha();
    EXPECT_TRUE(img.mHasTrans);
    EXPECT_FALSE(img.mHasAlpha);

    // Without pixels and palette a rescan says transparent, not partial.
    MemoryImage empty;
    empty.MarkPixelsChanged();
    // Set by hand, so that the rescan has something to clear.
    empty.mHasAlpha = true;
    empty.RescanAlpha();
    EXPECT_TRUE(empty.mHasTrans);
    EXPECT_FALSE(empty.mHasAlpha);
}

TEST(MemoryImage, ForcedFlagsSurviveDrawing)
{
    // The first pixel, with alpha 0, accounts for mHasTrans and the second, with alpha 0x80, for
    // mHasAlpha.
    uint32_t px[2] = {0, 0x80FFFFFFu};
    MemoryImage img;
    img.SetPixels(px, 2, 1, true);
    EXPECT_TRUE(img.mHasTrans);
    EXPECT_TRUE(img.mHasAlpha);
    img.ForceAlphaFlags(false, false);
    img.FillRect(Rect(0, 0, 1, 1), Color(0, 0, 0, 0), DRAWMODE_NORMAL);
    img.RescanAlpha();
    EXPECT_FALSE(img.mHasTrans);
    EXPECT_FALSE(img.mHasAlpha);
    EXPECT_TRUE(img.mBitsChanged);
}

TEST(MemoryImage, CopyOfAPixelLessImageLeavesTheSourcePixelLess)
{
    StandaloneAppServices services;
    uint32_t px[2] = {0xFF102030u, 0xFF405060u};
    MemoryImage img(&services);
    img.SetPixels(px, 2, 1, true);
    // From here on the native copy is the only source of the pixels. Both are opaque, so they can
    // be recovered exactly.
    img.DropCpuPixels();
    EXPECT_EQ(img.mBits, nullptr);
    ASSERT_NE(img.mNativeAlphaData, nullptr);
    EXPECT_TRUE(img.mPurgeBits);

    MemoryImage copy(img);
    ASSERT_NE(copy.mBits, nullptr);
    EXPECT_EQ(copy.mBits[0], px[0]);
    EXPECT_EQ(copy.mBits[1], px[1]);
    EXPECT_EQ(copy.mBits[2], MemoryImage::kGuardWord);
    EXPECT_EQ(img.mBits, nullptr);
    // The copy has its own native array with equal contents, so either image can free its array
    // without affecting the other.
    EXPECT_NE(copy.mNativeAlphaData, img.mNativeAlphaData);
    EXPECT_EQ(copy.mNativeAlphaData[1], img.mNativeAlphaData[1]);
}

TEST(MemoryImage, FreeingCachesNeverLosesThePixels)
{
    uint32_t px[2] = {0xFF102030u, 0x80405060u};
    MemoryImage img;
    img.SetPixels(px, 2, 1, true);
    img.DropCpuPixels();
    ASSERT_EQ(img.mBits, nullptr);
    // The native copy is about to be freed while it is the only form left, so the pixels have to
    // be rebuilt from it first.
    img.FreeSoftwareCaches();
    ASSERT_NE(img.mBits, nullptr);
    EXPECT_EQ(img.mNativeAlphaData, nullptr);
    // Only the opaque pixel is compared: at alpha 0x80 a channel of 0x40 is stored as 32 and comes
    // back as 0x3F.
    EXPECT_EQ(img.mBits[0], px[0]);

    // Marking a change drops every derived cache and counts.
    img.GetAlphaRunLengths();
    img.GetAdditiveRunLengths(img.mApp->GetNativeDisplay());
    int32_t count = img.mBitsChangedCount;
    img.MarkPixelsChanged();
    EXPECT_EQ(img.mBitsChangedCount, count + 1);
    EXPECT_EQ(img.mRLAlphaData, nullptr);
    EXPECT_EQ(img.mRLAdditiveData, nullptr);
    EXPECT_EQ(img.mNativeAlphaData, nullptr);
}

TEST(MemoryImage, AdditiveRunLengthsFollowTheNativeColour)
{
    // Alpha 0 premultiplies to black: class 0 whatever the colour.
    uint32_t px[5] = {0x00FFFFFFu, 0xFF000000u, 0xFF000001u, 0x01FFFFFFu, 0x80808080u};
    MemoryImage img;
    img.SetPixels(px, 5, 1, true);
    const uint8_t* r = img.GetAdditiveRunLengths(img.mApp->GetNativeDisplay());
    // The classes are black and not black after premultiplying. The first two pixels are black;
    // the fourth is not, since (255 x 2) >> 8 leaves 1 per channel. That gives runs of 2 and 3.
    EXPECT_EQ(std::vector<uint8_t>(r, r + 5), (std::vector<uint8_t>{2, 1, 3, 2, 1}));
}

TEST(MemoryImage, OversizedImagesReportInsteadOfOverflowing)
{
    StandaloneAppServices services;
    MemoryImage img(&services);
    // The 10,000,000,000 pixels are more than a 32-bit count can hold. GetPixels reports one fatal
    // error and returns null, so code that draws has to be ready for null.
    img.CreateBlank(100000, 100000);
    EXPECT_EQ(img.GetPixels(), nullptr);
    EXPECT_EQ(services.GetFatalErrors().size(), 1u);
    // Drawing into it does nothing rather than write anywhere.
    img.FillRect(Rect(0, 0, 10, 10), Color::White, DRAWMODE_NORMAL);
    img.ClearPixels();
}
