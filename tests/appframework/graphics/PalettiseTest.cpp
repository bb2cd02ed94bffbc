/*
 * Checks the palette form of a memory image: one byte per pixel and a table of up to 256 colours
 * in place of the pixel array. Palettise swaps the array for this form when the colours fit and
 * otherwise leaves the pixels as they were. Asking for the pixels, or drawing, expands the image
 * again and drops the table, so a test has to look at the palette before it calls GetPixels. The
 * palette builder is also tested by itself, on plain arrays.
 */
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Kit;

namespace {

// No two values are equal: for the sizes used here the products stay below 2^24 (299 x 7919 =
// 2,367,781), so the mask cuts nothing off.
std::vector<uint32_t> Distinct(int n)
{
    std::vector<uint32_t> px;
    for (int i = 0; i < n; ++i)
        px.push_back(0xFF000000u | uint32_t((i * 7919) & 0xFFFFFF)); // scrambled, so order matters
    return px;
}

} // namespace

TEST(Palettise, AtMost256Colours)
{
    struct Case
    {
        int colours;
        bool converts;
    };
    // The cases lie on both sides of 256, the number of entries a one-byte index can reach.
    for (Case c : {Case{1, true}, Case{255, true}, Case{256, true}, Case{257, false}, Case{300, false}}) {
        std::vector<uint32_t> px = Distinct(c.colours);
        // Repeat the colours so the image has more pixels than colours.
        std::vector<uint32_t> all = px;
        // The second row is the first one reversed, so the pixel at all.size() - 1 - i has the
        // colour of pixel i and must get the same index.
        all.insert(all.end(), px.rbegin(), px.rend());
        MemoryImage img;
        img.SetPixels(all.data(), int32_t(px.size()), 2, true);
        img.mWantPal = true;
        EXPECT_EQ(img.Palettise(), c.converts) << c.colours;
        // The request was set by hand above; an image with too many colours clears it, while a
        // successful conversion keeps it.
        EXPECT_EQ(img.mWantPal, c.converts);
        if (c.converts) {
            EXPECT_EQ(img.mBits, nullptr);
            ASSERT_NE(img.mColorTable, nullptr);
            // First appearance order.
            for (size_t i = 0; i < px.size(); ++i) {
                EXPECT_EQ(img.mColorTable[i], px[i]);
                EXPECT_EQ(img.mColorIndices[i], i);
                EXPECT_EQ(img.mColorIndices[all.size() - 1 - i], i);
            }
        } else {
            EXPECT_EQ(img.mColorTable, nullptr);
            EXPECT_EQ(img.mColorIndices, nullptr);
            ASSERT_NE(img.mBits, nullptr);
            EXPECT_EQ(std::vector<uint32_t>(img.mBits, img.mBits + all.size()), all);
        }
        // Either way the pixels come back unchanged.
        EXPECT_EQ(std::vector<uint32_t>(img.GetPixels(), img.GetPixels() + all.size()), all);
        // The GetPixels call just above expanded the image, so the table is gone even after a
        // successful conversion.
        EXPECT_EQ(img.mColorTable, nullptr);
    }
}

TEST(Palettise, IndicesFollowFirstAppearanceNotSortOrder)
{
    uint32_t px[3] = {0xFF000002u, 0xFF000001u, 0xFF000002u};
    uint8_t indices[4];
    uint32_t palette[256];
    ASSERT_TRUE(MemoryImage::BuildExactPalette(px, 3, 1, indices, palette));
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 1);
    EXPECT_EQ(indices[2], 0);
    EXPECT_EQ(palette[0], 0xFF000002u);
    EXPECT_EQ(palette[1], 0xFF000001u);

    // Whole words: alpha counts.
    uint32_t alphas[2] = {0xFF102030u, 0x80102030u};
    ASSERT_TRUE(MemoryImage::BuildExactPalette(alphas, 2, 1, indices, palette));
    // The colours are equal and only alpha differs, yet the second pixel gets an entry of its own.
    EXPECT_EQ(indices[1], 1);

    uint32_t same[4] = {5, 5, 5, 5};
    ASSERT_TRUE(MemoryImage::BuildExactPalette(same, 2, 2, indices, palette));
    for (uint8_t i : {indices[0], indices[1], indices[2], indices[3]})
        EXPECT_EQ(i, 0);
    EXPECT_EQ(palette[0], 5u);
}

TEST(Palettise, PaletteFormLifecycle)
{
    uint32_t px[4] = {0xFF102030u, 0x00000000u, 0x80405060u, 0xFF102030u};
    MemoryImage img;
    img.SetPixels(px, 2, 2, true);
    ASSERT_TRUE(img.Palettise());
    // The address is kept to show that a second call returns true without building a new table.
    uint32_t* table = img.mColorTable;
    EXPECT_TRUE(img.Palettise()); // already palettised: untouched
    EXPECT_EQ(img.mColorTable, table);

    // The native copy of a palettised image is its premultiplied palette.
    const uint32_t* native = img.GetNativePremultipliedPixels(NativeDisplay::Rgb888());
    EXPECT_TRUE(img.mNativeIsPalette);
    EXPECT_EQ(native[0], 0xFF102030u);
    const uint8_t* runs = img.GetAlphaRunLengths();
    // In rows of two pixels, opaque beside clear and partial beside opaque, no neighbours share an
    // alpha class, so each run is 1. The classes come from the palette entries, not from the index
    // values.
    EXPECT_EQ(runs[0], 1);
    EXPECT_EQ(runs[1], 1);
    EXPECT_EQ(runs[2], 1);
    EXPECT_EQ(runs[3], 1);

    // Storage options: palettise again after drawing expanded the image.
    img.FillRect(Rect(0, 0, 1, 1), Color(0x10, 0x20, 0x30), DRAWMODE_NORMAL);
    EXPECT_EQ(img.mColorTable, nullptr);
    ASSERT_NE(img.mBits, nullptr);
    img.ApplyStorageOptions();
    EXPECT_NE(img.mColorTable, nullptr);
    EXPECT_EQ(img.mBits, nullptr);

    // SetPixels drops the palette form outright.
    img.SetPixels(px, 2, 2, true);
    EXPECT_EQ(img.mColorTable, nullptr);
    EXPECT_EQ(img.mColorIndices, nullptr);
}

TEST(Palettise, DroppingPixelsOfAPalettisedImageKeepsItDrawable)
{
    uint32_t px[4] = {0xFF102030u, 0x00000000u, 0x80405060u, 0xFF102030u};
    MemoryImage img;
    img.SetPixels(px, 2, 2, true);
    ASSERT_TRUE(img.Palettise());
    int dummy = 0;
    img.mTextureData = &dummy; // as if the 3-D side held a texture
    img.DropCpuPixels();
    // The pointer leads to a local int, not a texture, and that int is destroyed before the image.
    // It has to be cleared before the image's destructor runs.
    img.mTextureData = nullptr;
    const uint32_t* back = img.GetPixels();
    ASSERT_NE(back, nullptr);
    // Even 0x80405060 comes back exactly, though a premultiplied copy would return its 0x40 as
    // 0x3F; the colours must come from the unmultiplied table.
    EXPECT_EQ(std::vector<uint32_t>(back, back + 4), std::vector<uint32_t>(px, px + 4));
}
