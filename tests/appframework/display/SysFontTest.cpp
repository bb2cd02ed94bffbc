#include "duzeze/appframework/display/SysFont.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include "platform/gdi/SystemFont.h"

#include "appframework/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Kit::Color;
using Kit::SysFont;

struct SizeCase
{
    int32_t points;
    int32_t pixels; // points x 96 / 72, rounded
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.points << " pt";
}

class SysFontSizes : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(SysFontSizes, RequestTheCharacterHeightInPixels)
{
    SysFont font("Arial", GetParam().points);
    EXPECT_EQ(font.GetPixelHeight(), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Points, SysFontSizes,
                         ::testing::Values(SizeCase{12, 16}, SizeCase{10, 13}, SizeCase{8, 11}, SizeCase{9, 12}));

TEST(SysFont, MetricsKeepTheirRelations)
{
    for (int32_t points : {8, 10, 12, 20}) {
        SysFont font("Tahoma", points);
        EXPECT_GT(font.GetAscent(), 0);
        EXPECT_GT(font.GetDescent(), 0);
        EXPECT_EQ(font.GetAscentPadding(), 0);
        EXPECT_EQ(font.GetLineSpacingOffset(), 0);
        EXPECT_EQ(font.GetLineSpacing(), font.GetHeight());
        EXPECT_EQ(font.GetHeight(), font.GetAscent() + font.GetDescent());
        EXPECT_EQ(font.MeasureWidestLine(L"Some text\nand more"), 0);
        // The ampersand is a character like any other.
        EXPECT_EQ(font.MeasureString(L"a&b"), font.MeasureString(L"a") + font.MeasureString(L"&") +
                                                  font.MeasureString(L"b"));
    }
}

TEST(SysFont, StylesSelectTheirFacesAndUnknownNamesFallBack)
{
    const auto fileOf = [](const SysFont& f) { return f.GetSystemFont().GetFaceFile(); };
    SysFont regular("Arial", 12);
    SysFont bold("Arial", 12, true);
    SysFont italic("Arial", 12, false, true);
    SysFont unknown("No Such Face At All", 12);
    SysFont mono("Courier New", 12);
    EXPECT_NE(fileOf(regular).find("DejaVuSans.ttf"), std::string::npos);
    EXPECT_NE(fileOf(bold).find("DejaVuSans-Bold.ttf"), std::string::npos);
    EXPECT_NE(fileOf(italic).find("DejaVuSans-Oblique.ttf"), std::string::npos);
    EXPECT_NE(fileOf(mono).find("DejaVuSansMono.ttf"), std::string::npos);
    EXPECT_EQ(fileOf(unknown), fileOf(regular));
    EXPECT_GT(unknown.MeasureString(L"Hello"), 0);
    // Bold glyphs are wider.
    EXPECT_GT(bold.MeasureString(L"Hello world"), regular.MeasureString(L"Hello world"));
    // A copy keeps the face, metrics and flags.
    bold.mDrawShadow = true;
    std::unique_ptr<Kit::Font> copy(bold.Clone());
    auto* sysCopy = static_cast<SysFont*>(copy.get());
    EXPECT_EQ(fileOf(*sysCopy), fileOf(bold));
    EXPECT_TRUE(sysCopy->mDrawShadow);
    EXPECT_EQ(copy->GetHeight(), bold.GetHeight());
}

struct PixelCase
{
    const char* name;
    uint32_t onWhite, onBlack, expected;
};

void PrintTo(const PixelCase& c, std::ostream* os)
{
    *os << c.name;
}

class SysFontPixels : public ::testing::TestWithParam<PixelCase>
{
};

TEST_P(SysFontPixels, AreRebuiltFromWhiteAndBlack)
{
    EXPECT_EQ(SysFont::RebuildPixel(GetParam().onWhite, GetParam().onBlack), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Coverage, SysFontPixels,
    ::testing::Values(
        // Fully covered: the text colour, opaque.
        PixelCase{"Covered", 0x3366CC, 0x3366CC, 0xFF3366CC},
        // Untouched: fully transparent.
        PixelCase{"Uncovered", 0xFFFFFF, 0x000000, 0x00000000},
        // Black text at half coverage: 255 - 127 on white, 0 on black: alpha 0 + 255 - 127 = 128.
        PixelCase{"BlackHalf", 0x7F7F7F, 0x000000, 0x80000000},
        // Red at half coverage: 255 on white and 128 on black gives red 128 x 255 / 128; green
        // and blue give the alpha 0 + 255 - 127.
        PixelCase{"RedHalf", 0xFF7F7F, 0x800000, 0x80FF0000},
        // A channel with no coverage has no colour (and the pixel no alpha).
        PixelCase{"ChannelWithoutCoverage", 0xFFC0FF, 0x004000, 0x00008000}),
    [](const auto& info) { return std::string(info.param.name); });

// The bounds of the pixels that differ from the background.
struct Bounds
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool IsEmpty() const { return right < 0; }
};

Bounds BoundsOf(const uint32_t* pixels, int width, int height, uint32_t background,
                bool (*match)(uint32_t, uint32_t) = [](uint32_t p, uint32_t bg) { return p != bg; })
{
    Bounds b;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (match(pixels[y * width + x], background)) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

class SysFontDraw : public ::testing::Test
{
protected:
    static constexpr int W = 120, H = 60;
    Kit::MemoryImage image;
    std::unique_ptr<Kit::Graphics> g;

    void Fill(uint32_t argb)
    {
        image.CreateBlank(W, H);
        std::vector<uint32_t> pixels(W * H, argb);
        image.SetPixels(pixels.data(), W, H, true);
        g = std::make_unique<Kit::Graphics>(&image);
    }
    const uint32_t* Pixels() { return image.GetPixels(); }
};

TEST_F(SysFontDraw, NothingIsDrawnWithoutADestination)
{
    SysFont font("Arial", 12);
    // No image at all: the call returns without touching anything (the context draws into the
    // shared empty image then).
    Kit::Graphics none(nullptr);
    font.DrawText(&none, 0, 10, L"text", Color::White, none.GetClipRect());
    EXPECT_EQ(none.mDestImage->GetWidth(), 0);

    // A drawing context whose destination was taken away leaves the image it had alone.
    Fill(0xFFFFFFFF);
    g->mDestImage = nullptr;
    font.DrawText(g.get(), 10, 30, L"Hg", Color(0, 0, 0), g->GetClipRect());
    EXPECT_TRUE(BoundsOf(Pixels(), W, H, 0xFFFFFFFF).IsEmpty());

    // An image without pixels stays so.
    Kit::MemoryImage empty;
    empty.CreateBlank(0, 0);
    Kit::Graphics onEmpty(&empty);
    font.DrawText(&onEmpty, 0, 10, L"text", Color(0, 0, 0), onEmpty.GetClipRect());
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetHeight(), 0);

    // The same call with the destination in place draws: the cases above are not empty text.
    g->mDestImage = &image;
    font.DrawText(g.get(), 10, 30, L"Hg", Color(0, 0, 0), g->GetClipRect());
    EXPECT_FALSE(BoundsOf(Pixels(), W, H, 0xFFFFFFFF).IsEmpty());
}

TEST_F(SysFontDraw, MemoryPathKeepsTheTextColourWhereCovered)
{
    Fill(0xFFFFFFFF);
    SysFont font("Arial", 20);
    font.DrawText(g.get(), 10, 40, L"HIH", Color(255, 0, 0), g->GetClipRect());
    int covered = 0;
    for (int i = 0; i < W * H; ++i) {
        const uint32_t p = Pixels()[i];
        EXPECT_EQ(p & 0xFF000000u, 0xFF000000u);
        // Every pixel is a mix of white and red: red stays full.
        EXPECT_EQ((p >> 16) & 0xFF, 0xFFu);
        covered += p == 0xFFFF0000u;
    }
    // The stems of H and I are fully covered.
    EXPECT_GT(covered, 20);
    // The text's top lies at y - ascent or below, its bottom above y + descent.
    const Bounds b = BoundsOf(Pixels(), W, H, 0xFFFFFFFF);
    EXPECT_GE(b.top, 40 - font.GetAscent());
    EXPECT_LT(b.bottom, 40 + font.GetDescent());
    EXPECT_GE(b.left, 10);
}

TEST_F(SysFontDraw, SurfacePathDrawsOnePixelLowerThanTheMemoryPath)
{
    SysFont font("Arial", 16);
    Fill(0xFFFFFFFF);
    g->Translate(3, 2);
    font.DrawText(g.get(), 10, 30, L"Hg", Color(0, 0, 0), g->GetClipRect());
    const Bounds memory = BoundsOf(Pixels(), W, H, 0xFFFFFFFF);

    std::vector<uint32_t> surface(W * H, 0xFFFFFFFF);
    font.DrawOnSurface(surface.data(), W, H, W, g.get(), 10, 30, L"Hg", Color(0, 0, 0), Kit::Rect(0, 0, W, H));
    const Bounds direct = BoundsOf(surface.data(), W, H, 0xFFFFFFFF);
    EXPECT_EQ(direct.top, memory.top + 1);
    EXPECT_EQ(direct.bottom, memory.bottom + 1);
    EXPECT_EQ(direct.left, memory.left);
    EXPECT_EQ(direct.right, memory.right);
}

TEST_F(SysFontDraw, SurfacePathHonoursTheClipRectangle)
{
    SysFont font("Arial", 16);
    Fill(0xFFFFFFFF);
    std::vector<uint32_t> surface(W * H, 0xFFFFFFFF);
    font.DrawOnSurface(surface.data(), W, H, W, g.get(), 10, 30, L"HHHH", Color(0, 0, 0), Kit::Rect(20, 0, 10, H));
    const Bounds b = BoundsOf(surface.data(), W, H, 0xFFFFFFFF);
    EXPECT_GE(b.left, 20);
    EXPECT_LE(b.right, 29);
}

bool IsDark(uint32_t p, uint32_t)
{
    return (p & 0xFF) < 0x40;
}
bool IsBright(uint32_t p, uint32_t)
{
    return (p & 0xFF) > 0xC0;
}

TEST_F(SysFontDraw, ShadowLiesOnePixelRightAndDown)
{
    SysFont font("Arial", 20);
    font.mDrawShadow = true;
    Fill(0xFF808080);
    font.DrawText(g.get(), 10, 40, L"I", Color(255, 255, 255), g->GetClipRect());
    const Bounds text = BoundsOf(Pixels(), W, H, 0, IsBright);
    const Bounds shadow = BoundsOf(Pixels(), W, H, 0, IsDark);
    ASSERT_GE(text.right, 0);
    EXPECT_EQ(shadow.right, text.right + 1);
    EXPECT_EQ(shadow.bottom, text.bottom + 1);
}

TEST_F(SysFontDraw, SimulatedBoldWidensByOnePixel)
{
    SysFont font("Arial", 20);
    Fill(0xFFFFFFFF);
    font.DrawText(g.get(), 10, 40, L"I", Color(0, 0, 0), g->GetClipRect());
    const Bounds plain = BoundsOf(Pixels(), W, H, 0, IsDark);
    font.mSimulateBold = true;
    Fill(0xFFFFFFFF);
    font.DrawText(g.get(), 10, 40, L"I", Color(0, 0, 0), g->GetClipRect());
    const Bounds bold = BoundsOf(Pixels(), W, H, 0, IsDark);
    EXPECT_EQ(bold.left, plain.left);
    EXPECT_EQ(bold.right, plain.right + 1);
    EXPECT_EQ(bold.top, plain.top);
}


// Text drawn through a Graphics onto a surface-backed image goes onto its surface, one pixel lower
// than the memory path puts it, and the surface is then the only copy; an outer lock stays.
TEST(SysFontOnSurfaceImage, DrawsOnTheSurfaceAndKeepsAnOuterLock)
{
    constexpr int W = 64, H = 48;
    displaytest::DisplayFixture f(32, true, W, H);
    Kit::DDInterface& display = f.Init();
    SysFont font("Arial", 16);

    Kit::MemoryImage memory;
    memory.CreateBlank(W, H);
    std::vector<uint32_t> white(W * H, 0xFFFFFFFF);
    memory.SetPixels(white.data(), W, H, true);
    Kit::Graphics onMemory(&memory);
    onMemory.SetFont(&font);
    onMemory.SetColor(Color(0, 0, 0));
    onMemory.DrawString(L"Hg", 10, 30);
    const Bounds expected = BoundsOf(memory.GetPixels(), W, H, 0xFFFFFFFF);

    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        auto image = displaytest::MakeFilled(display, W, H, 0xFFFFFFFF);
        plat::IDirectDrawSurface* surface = image->GetSurface();
        ASSERT_NE(surface, nullptr);
        if (locked) {
            ASSERT_TRUE(image->LockSurface());
        }
        Kit::Graphics g(image.get());
        g.SetFont(&font);
        g.SetColor(Color(0, 0, 0));
        g.DrawString(L"Hg", 10, 30);
        EXPECT_EQ(image->mLockCount, locked ? 1 : 0);
        plat::DDSURFACEDESC desc;
        EXPECT_EQ(surface->Lock(nullptr, &desc, plat::DDLOCK_WAIT, nullptr) == plat::DD_OK, !locked);
        if (!locked) surface->Unlock(nullptr);
        if (locked) image->UnlockSurface();
        EXPECT_EQ(image->mBits, nullptr); // the surface holds the newer pixels

        std::vector<uint32_t> drawn(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                drawn[size_t(y * W + x)] = displaytest::SurfacePixel(surface, x, y) | 0xFF000000u;
        const Bounds onSurface = BoundsOf(drawn.data(), W, H, 0xFFFFFFFF);
        EXPECT_EQ(onSurface.top, expected.top + 1);
        EXPECT_EQ(onSurface.bottom, expected.bottom + 1);
        EXPECT_EQ(onSurface.left, expected.left);
        EXPECT_EQ(onSurface.right, expected.right);
    }
}

} // namespace
