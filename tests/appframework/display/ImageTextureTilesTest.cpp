// Image textures: the size table and piece plans, the format an image gets, the per-format texels,
// the repeated edge column and row, rebuilding and re-uploading, read-back, purged images, images
// of no size and palettes on refresh.
#include "appframework/D3DTestSupport.h"

#include "duzeze/appframework/display/ImageTextureTiles.h"

#include "platform/ddraw/IDirectDrawPalette.h"
#include "platform/ddraw/IDirectDrawSurface7.h"
#include "platform/ddraw/MemorySurface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using d3dtest::D3DFixture;
using d3dtest::MakeImage;
using Kit::TextureFormat;
using Kit::TexturePieceTable;

// Device limits 1 to 1024, aspect 8, for the tests that plan without a device.
struct Limits
{
    // The limits are globals and stay set after this object is gone, so a test that relies on them
    // declares its own Limits first.
    Limits()
    {
        Kit::gTextureMinWidth = Kit::gTextureMinHeight = 1;
        Kit::gTextureMaxWidth = Kit::gTextureMaxHeight = 1024;
        Kit::gTextureMaxAspect = 8;
    }
};

// The cast is unchecked. Call this only after PrepareImageTexture has succeeded, since an image
// without a texture has a null pointer here.
TexturePieceTable* TableOf(Kit::MemoryImage& image)
{
    return static_cast<TexturePieceTable*>(image.mTextureData);
}

// A texel of a piece's surface as stored.
uint32_t Texel(plat::IDirectDrawSurface7* surface, int x, int y)
{
    // A failed lock returns a marker value, so the comparison in the calling test fails instead of
    // reading unset memory. The coordinates are not checked against the surface.
    plat::DDSURFACEDESC2 desc;
    if (plat::Failed(surface->Lock(nullptr, &desc, plat::DDLOCK_WAIT | plat::DDLOCK_READONLY, nullptr)))
        return 0xDEADBEEF;
    const int bytes = int(desc.pixelFormat.rgbBitCount / 8);
    uint32_t v = 0;
    // Rows are stepped by the pitch, which may be larger than width times bytes. Only the texel's
    // own bytes are copied, so on a little-endian machine a 16-bit texel lands in the low half and
    // the rest stays 0.
    std::memcpy(&v, static_cast<uint8_t*>(desc.surface) + size_t(y) * size_t(desc.pitch) + size_t(x) * bytes,
                size_t(bytes));
    surface->Unlock(nullptr);
    return v;
}

TEST(TexturePiece, SizeTablePrefersTheNextPowerOfTwoUnlessItWastesMoreThan64)
{
    Limits limits;
    // 192 rounds up to 256 because that wastes exactly 64, while 129 would waste 127 and so takes
    // 128. The sizes do not grow steadily with the length: 300 gives 256, 400 gives 128 and 640
    // gives 512.
    const int32_t cases[][2] = {{0, 1},     {100, 128}, {129, 128}, {192, 256}, {300, 256}, {400, 128},
                                {600, 64},  {640, 512}, {700, 128}, {800, 256}, {1000, 1024}};
    int32_t w = 1, h = 1;
    Kit::ChooseTextureSize(w, h, false, 0); // builds the table
    for (const auto& c : cases) EXPECT_EQ(Kit::gTextureSizeTable[c[0]], c[1]) << c[0];
    EXPECT_EQ(Kit::NextPowerOfTwo(0), 1);
    EXPECT_EQ(Kit::NextPowerOfTwo(65), 128);
    EXPECT_TRUE(Kit::IsPowerOfTwo(64));
    // Zero needs its own case, because the usual test `x & (x - 1)` would accept it.
    EXPECT_FALSE(Kit::IsPowerOfTwo(0));
}

TEST(TexturePiece, ImagesArePlannedIntoPiecesWithinTheLimits)
{
    Limits limits;
    struct Case
    {
        int w, h;
        int columns, rows;
        // Texture sizes as width and height: the first piece, the last of the top row, the last of
        // the left column, and the last of both.
        int full[2], right[2], bottom[2], corner[2];
        // The image's size measured in first pieces, so it passes 1 when there are several: 768
        // rows over pieces of 512 give 1.5.
        float extentU, extentV;
    };
    // 300 columns split into 256 and 44, and the 44 need a texture of 64. For 600 columns, nine
    // pieces of 64 cover 576, and the last 24 need 32.
    const Case cases[] = {
        {1024, 768, 1, 2, {1024, 512}, {1024, 512}, {1024, 256}, {1024, 256}, 1.0f, 1.5f},
        {300, 100, 2, 1, {256, 128}, {64, 128}, {256, 128}, {64, 128}, 300.0f / 256.0f, 100.0f / 128.0f},
        {600, 600, 10, 10, {64, 64}, {32, 64}, {64, 32}, {32, 32}, 600.0f / 64.0f, 600.0f / 64.0f},
        // 10 rows need 16, doubled for the aspect to 128.
        {1000, 10, 1, 1, {1024, 128}, {1024, 128}, {1024, 128}, {1024, 128}, 1000.0f / 1024.0f, 10.0f / 128.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Kit::MemoryImage image;
        image.CreateBlank(c.w, c.h);
        TexturePieceTable table;
        // Planning only fills in the grid and the sizes, so it can be tested without a device.
        table.PlanPieces(&image);
        // These two are ASSERT because the lookup below indexes the pieces with the expected
        // column count.
        ASSERT_EQ(table.mColumns, c.columns);
        ASSERT_EQ(table.mRows, c.rows);
        // Pieces are stored row by row.
        auto at = [&](int col, int row) { return table.mPieces[size_t(row * c.columns + col)]; };
        EXPECT_EQ(at(0, 0).textureWidth, c.full[0]);
        EXPECT_EQ(at(0, 0).textureHeight, c.full[1]);
        if (c.columns > 1) {
            EXPECT_EQ(at(c.columns - 1, 0).textureWidth, c.right[0]);
            EXPECT_EQ(at(c.columns - 1, 0).textureHeight, c.right[1]);
        }
        if (c.rows > 1) {
            EXPECT_EQ(at(0, c.rows - 1).textureWidth, c.bottom[0]);
            EXPECT_EQ(at(0, c.rows - 1).textureHeight, c.bottom[1]);
        }
        EXPECT_EQ(at(c.columns - 1, c.rows - 1).textureWidth, c.corner[0]);
        EXPECT_EQ(at(c.columns - 1, c.rows - 1).textureHeight, c.corner[1]);
        EXPECT_FLOAT_EQ(table.mExtentU, c.extentU);
        EXPECT_FLOAT_EQ(table.mExtentV, c.extentV);
    }
}

TEST(TexturePiece, ImagesGetTheFormatTheirAlphaFlagsAndOptionsAsk)
{
    struct Case
    {
        const char* name;
        uint32_t pixel;
        uint32_t flags;
        bool palettised;
        bool offer8888;
        bool failPalette;
        TextureFormat expected;
    };
    const Case cases[] = {
        {"opaque", 0xFF102030, 0, false, true, false, TextureFormat::R5G6B5},
        {"opaque forced 8888", 0xFF102030, Kit::Force8888, false, true, false, TextureFormat::A8R8G8B8},
        {"alpha", 0x80102030, 0, false, true, false, TextureFormat::A8R8G8B8},
        {"alpha prefers 4444", 0x80102030, Kit::Prefer4444, false, true, false, TextureFormat::A4R4G4B4},
        {"no 8888 offered", 0x80102030, 0, false, false, false, TextureFormat::A4R4G4B4},
        {"palettised", 0x80102030, 0, true, true, false, TextureFormat::Palette8},
        {"palette fails", 0x80102030, 0, true, true, true, TextureFormat::A8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument holds back the start, so the device's abilities and formats can be set
        // before `f.Init()` below.
        D3DFixture f(320, 240, 32, false);
        auto& config = plat::GetSoftD3DConfig();
        config.caps.dpcTriCaps.dwTextureCaps |= plat::D3DPTEXTURECAPS_ALPHAPALETTE;
        config.textureFormats = {plat::SoftD3DFormatR5G6B5(), plat::SoftD3DFormatA4R4G4B4(),
                                 plat::SoftD3DFormatPalette8()};
        if (c.offer8888) config.textureFormats.push_back(plat::SoftD3DFormatA8R8G8B8());
        f.Init();
        std::vector<uint32_t> pixels(64, c.pixel);
        // One pixel keeps the colour but is opaque, so the alpha cases mix opaque and translucent
        // pixels.
        pixels[5] = 0xFF000000u | (c.pixel & 0xFFFFFF);
        if (c.pixel >> 24 != 0xFF) pixels[6] = c.pixel; // keep the alpha flags whatever the case
        auto image = MakeImage(8, 8, pixels);
        image->mTextureFlags = c.flags;
        if (c.palettised) {
            ASSERT_TRUE(image->Palettise());
        }
        // Set after `f.Init()`, so the failure is meant for the image's palette. The image then
        // falls back to the format its alpha would get without a palette.
        if (c.failPalette) plat::GetSoftD3DConfig().failNext["CreatePalette"] = plat::E_OUTOFMEMORY;
        ASSERT_TRUE(f.R().PrepareImageTexture(image.get()));
        EXPECT_EQ(TableOf(*image)->mFormat, c.expected);
        if (c.failPalette) {
            // A failed palette also takes Palette8 out of the global set of supported formats.
            EXPECT_EQ(Kit::gTextureFormatsSupported & uint32_t(TextureFormat::Palette8), 0u);
        }
    }
}

TEST(TexturePiece, TexelsConvertEachWayAsTheFormatsSay)
{
    Limits limits;
    // Each channel keeps its top four bits: alpha 80, red FF, green 80 and blue 40 become 8, F, 8
    // and 4, which is 0x8F84.
    auto image = MakeImage(1, 1, {0x80FF8040u});
    uint16_t texels[2] = {0, 0};
    // The pitch of 4 bytes holds two texels: the image's one column and the repeated one that the
    // last argument asks for. The buffer must have room for both.
    Kit::UploadA4R4G4B4(reinterpret_cast<uint8_t*>(texels), 4, image.get(), 0, 0, 1, 1, true);
    EXPECT_EQ(texels[0], 0x8F84u);
    EXPECT_EQ(texels[1], 0x8F84u); // the extended column
    // On the way back the four bits go to the top of the byte and the low bits stay 0, so F
    // becomes F0 and not FF.
    const uint16_t back4444 = 0x8F00;
    Kit::ReadBackA4R4G4B4(reinterpret_cast<const uint8_t*>(&back4444), 2, image.get(), 0, 0, 1, 1);
    EXPECT_EQ(image->mBits[0], 0x80F00000u);

    auto rgb = MakeImage(1, 1, {0xFF123456u}); // (18, 52, 86)
    // Red 18 keeps five bits and comes back as 16, green 52 keeps six and survives, blue 86 comes
    // back as 80. The format has no alpha, so the result is opaque.
    uint16_t t565 = 0;
    Kit::UploadR5G6B5(reinterpret_cast<uint8_t*>(&t565), 2, rgb.get(), 0, 0, 1, 1, false);
    Kit::ReadBackR5G6B5(reinterpret_cast<const uint8_t*>(&t565), 2, rgb.get(), 0, 0, 1, 1);
    EXPECT_EQ(rgb->mBits[0], 0xFF103450u); // (16, 52, 80, 255)
}

TEST(TexturePiece, EdgePiecesRepeatTheLastColumnAndRowAndMemoryIsCounted)
{
    D3DFixture f;
    auto image = MakeImage(300, 100, d3dtest::PositionPixels(300, 100, 0x80));
    ASSERT_TRUE(f.R().PrepareImageTexture(image.get()));
    TexturePieceTable* table = TableOf(*image);
    ASSERT_EQ(table->mFormat, TextureFormat::A8R8G8B8);
    // Two pieces at four bytes a texel: (256 * 128 + 64 * 128) * 4 = 163840.
    EXPECT_EQ(table->mTextureMemory, 163840);
    plat::IDirectDrawSurface7* second = table->mPieces[1].surface;
    // The second piece covers image columns 256 to 299.
    EXPECT_EQ(Texel(second, 0, 0), image->mBits[256]);
    // Column 299 is the image's last and sits at 299 - 256 = 43 in this piece. Column 44 and row
    // 100 lie past the image and must repeat its edge, so that filtering there does not blend in
    // stray texels.
    EXPECT_EQ(Texel(second, 43, 7), image->mBits[7 * 300 + 299]);
    EXPECT_EQ(Texel(second, 44, 7), Texel(second, 43, 7));
    EXPECT_EQ(Texel(second, 10, 100), Texel(second, 10, 99));
    EXPECT_EQ(Texel(table->mPieces[0].surface, 5, 100), image->mBits[99 * 300 + 5]);
}

TEST(TexturePiece, UnchangedImagesBuildOnceAndChangedOnesUploadIntoTheSameSurfaces)
{
    D3DFixture f;
    auto image = MakeImage(8, 8, d3dtest::PositionPixels(8, 8, 0x80));
    ASSERT_TRUE(f.R().PrepareImageTexture(image.get()));
    plat::IDirectDrawSurface7* surface = TableOf(*image)->mPieces[0].surface;
    // Empties the log so that only the calls of the second, unchanged preparation are seen.
    plat::ClearSoftD3DLog();
    ASSERT_TRUE(f.R().PrepareImageTexture(image.get()));
    // No surface was made again (a new surface first unbinds the texture).
    EXPECT_TRUE(D3DFixture::Calls("SetTexture").empty());
    // Index 9 in an image 8 wide is column 1, row 1, the texel read back below. Writing through
    // the pointer does not announce the change, so MarkPixelsChanged must follow.
    image->GetPixels()[9] = 0x80ABCDEFu;
    image->MarkPixelsChanged();
    // While the image's own pixels are newer than the texture, reading back is refused, as it
    // would overwrite them. It works again after the upload.
    EXPECT_FALSE(f.R().ReadTexturePixels(image.get()));
    ASSERT_TRUE(f.R().PrepareImageTexture(image.get()));
    EXPECT_EQ(TableOf(*image)->mPieces[0].surface, surface);
    EXPECT_EQ(Texel(surface, 1, 1), 0x80ABCDEFu);
    EXPECT_TRUE(f.R().ReadTexturePixels(image.get()));
}

TEST(TexturePiece, PurgedImagesComeBackFromTheirTexturesAndEmptyImagesGetNone)
{
    D3DFixture f;
    // The alpha of 0x7F leads to the 8888 format, which loses nothing. A 16-bit format would drop
    // low bits and the comparison would fail.
    const std::vector<uint32_t> pixels = d3dtest::PositionPixels(70, 20, 0x7F);
    auto image = MakeImage(70, 20, pixels);
    // Must be set before the draw, which uploads the pixels and then frees them. GetPixels later
    // rebuilds them from the texture.
    image->mPurgeBits = true;
    f.Screen().Blit(image.get(), 0, 0, Kit::Rect(0, 0, 70, 20), Kit::Color(255, 255, 255, 255), 0);
    EXPECT_EQ(image->mBits, nullptr);
    ASSERT_NE(image->mTextureData, nullptr);
    const uint32_t* back = image->GetPixels();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back, pixels.data(), pixels.size() * 4), 0);

    Kit::MemoryImage empty;
    empty.CreateBlank(0, 5);
    EXPECT_FALSE(f.R().PrepareImageTexture(&empty));
    EXPECT_EQ(empty.mTextureData, nullptr);
    // There is nothing to compare: drawing an image that has no texture must simply return.
    f.R().Blit(&empty, 0, 0, Kit::Rect(0, 0, 0, 5), Kit::Color(255, 255, 255, 255), 0, false);
}

TEST(TexturePiece, APaletteRefreshPutsEveryPieceOnTheNewPalette)
{
    D3DFixture f(320, 240, 32, false);
    plat::GetSoftD3DConfig().caps.dpcTriCaps.dwTextureCaps |= plat::D3DPTEXTURECAPS_ALPHAPALETTE;
    plat::GetSoftD3DConfig().textureFormats.push_back(plat::SoftD3DFormatPalette8());
    f.Init();
    std::vector<uint32_t> pixels(600 * 20);
    // Gives two colours, one opaque and one translucent, so the image fits a palette.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 3) ? 0x80FF0000u : 0xFF00FF00u;
    auto image = MakeImage(600, 20, pixels);
    ASSERT_TRUE(image->Palettise());
    ASSERT_TRUE(f.R().PrepareImageTexture(image.get()));
    TexturePieceTable* table = TableOf(*image);
    ASSERT_EQ(table->mFormat, TextureFormat::Palette8);
    ASSERT_GT(table->mPieces.size(), 1u);
    plat::IDirectDrawPalette* old = table->mPalette;
    // The extra reference keeps the old palette alive, so the new one cannot get the same address
    // and the comparison below means something. It also lets the final Release show whether a
    // piece still holds it.
    old->AddRef();
    // Flips the colour but not the alpha, so the image's kind of transparency stays the same and
    // only the palette has to change.
    image->mColorTable[0] ^= 0x00FFFFFFu;
    image->MarkPixelsChanged();
    ASSERT_TRUE(f.R().PrepareImageTexture(image.get()));
    ASSERT_NE(table->mPalette, old);
    // Each piece's surface has its own palette attached, so replacing the table's palette alone
    // would leave pieces drawing with the old colours.
    for (const auto& piece : table->mPieces)
        EXPECT_EQ(dynamic_cast<plat::MemorySurface*>(piece.surface)->GetPaletteObject(), table->mPalette);
    // Only this test's reference is left on the old palette.
    EXPECT_EQ(old->Release(), 0u);
}

} // namespace
