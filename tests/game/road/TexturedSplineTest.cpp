// The road mesh: samples and quads, the band's edges, the running texture distance, which quads
// a section draws with which texture, the textures themselves and the relief.
#include "../DrawTestSupport.h"

#include "appframework/DisplayTestSupport.h"

#include "game/road/RoadSection.h"
#include "game/road/TexturedSpline.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "tavro/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace drawtest;

constexpr uint32_t kEmpty = 0xFF00FF00;
constexpr uint32_t kNormal = 0xFFFF0000;
constexpr uint32_t kDelimiter = 0xFF0000FF;
constexpr uint32_t kRelief = 0xFFFFFF00;

class TexturedSpline : public testing::Test
{
protected:
    Kit::TexturedSpline spline;
    std::unique_ptr<Kit::MemoryImage> empty = Solid(32, 64, kEmpty);
    std::unique_ptr<Kit::MemoryImage> normal = Solid(32, 64, kNormal);
    std::unique_ptr<Kit::MemoryImage> delimiter = Solid(32, 64, kDelimiter);
    const bool triangles = (EnableTriangles(), true);

    // count samples 6 pixels apart along y = 50, from x = 0 to the right, and the band over them.
    void StraightMesh(int count)
    {
        spline.samples.clear();
        for (int i = 0; i < count; ++i)
            spline.samples.push_back(FPoint(6.0f * float(i), 50.0f));
        spline.BuildMesh();
    }
    static Kit::RoadSection SectionOver(int first, int last, int32_t kind)
    {
        Kit::RoadSection section;
        section.Init(first, last, FPoint(), FPoint(), FPoint());
        section.kind = kind;
        return section;
    }
    // A flat height texture (blue 128) with the given columns transparent.
    static std::unique_ptr<Kit::MemoryImage> Height(int w, int h, int transparentColumn = -1)
    {
        auto image = std::make_unique<Kit::MemoryImage>();
        std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFF000080u);
        if (transparentColumn >= 0)
            for (int y = 0; y < h; ++y)
                pixels[size_t(y) * size_t(w) + size_t(transparentColumn)] = 0x00000080u;
        image->SetPixels(pixels.data(), w, h, true);
        return image;
    }
};

TEST_F(TexturedSpline, ACurveOfFewerThanFourSamplesHasNoSamplesNorQuads)
{
    const std::vector<RoadPoint> points = {{0, 0, RoadPointEmpty}, {10, 0, RoadPointEmpty}};
    spline.Init(2, 2, 450);
    spline.SetTextures(empty.get(), normal.get(), delimiter.get(), nullptr);
    spline.Build(points);
    EXPECT_LT(spline.GetSampleCount(), 4);
    EXPECT_TRUE(spline.samples.empty());
    EXPECT_TRUE(spline.quads.empty());
    EXPECT_TRUE(spline.pointSamples.empty()) << "no point finds a sample";

    StraightMesh(3);
    EXPECT_TRUE(spline.quads.empty());
    StraightMesh(4);
    EXPECT_EQ(2u, spline.quads.size());
}

TEST_F(TexturedSpline, AStraightRoadToTheRightHasUprightEdgesSixteenPixelsEachSide)
{
    spline.SetTextures(empty.get(), normal.get(), delimiter.get(), nullptr);
    StraightMesh(20);
    ASSERT_EQ(18u, spline.quads.size());
    // The half width through the fast inverse square root of the chord's squared length.
    const float half = 16.0f * (12.0f * InvSqrt(144.0f));
    for (size_t j = 0; j < spline.quads.size(); ++j) {
        const Kit::RoadQuad& q = spline.quads[j];
        // The start edge lies at sample 0 for the first quad, at sample j + 1 after it.
        const float x = j == 0 ? 0.0f : 6.0f * float(j + 1);
        EXPECT_FLOAT_EQ(x, q.A().x) << j;
        EXPECT_FLOAT_EQ(x, q.B().x) << j;
        EXPECT_FLOAT_EQ(50.0f + half, q.A().y) << "u = 0 end below";
        EXPECT_FLOAT_EQ(50.0f - half, q.B().y) << "u = 1 end above";
        EXPECT_NEAR(16.0f, half, 0.05f);
        EXPECT_EQ(0.0f, q.A().u);
        EXPECT_EQ(1.0f, q.B().u);
        EXPECT_FLOAT_EQ(6.0f * float(j + 2), q.C().x);
        // The last edge lies across the last step only.
        const float endHalf = j + 1 == spline.quads.size() ? 16.0f * (6.0f * InvSqrt(36.0f)) : half;
        EXPECT_FLOAT_EQ(50.0f + endHalf, q.C().y);
        EXPECT_FLOAT_EQ(50.0f - endHalf, q.D().y);
        // (A, B, C) and (C, D, B), no vertex colour.
        EXPECT_EQ(q.vertices[3].x, q.vertices[2].x);
        EXPECT_EQ(q.vertices[5].y, q.vertices[1].y);
        for (const auto& v : q.vertices)
            EXPECT_EQ(0u, v.color);
    }
    EXPECT_FLOAT_EQ(6.0f * 18.0f, spline.totalLength);
}

TEST_F(TexturedSpline, TheRunningDistanceDropsByATileAfterTheQuadStartingBeyondIt)
{
    spline.SetTextures(empty.get(), normal.get(), delimiter.get(), nullptr);
    StraightMesh(20);
    // Starts 0, 6, ..., 66; the quad from 66 ends at 72, which leaves 8.
    for (int j = 0; j <= 11; ++j)
        EXPECT_FLOAT_EQ(6.0f * float(j) * 0.5f / 64.0f, spline.quads[size_t(j)].A().v) << j;
    EXPECT_FLOAT_EQ(66.0f * 0.5f / 64.0f, spline.quads[11].A().v);
    EXPECT_FLOAT_EQ(72.0f * 0.5f / 64.0f, spline.quads[11].C().v);
    EXPECT_FLOAT_EQ(8.0f / 128.0f, spline.quads[12].A().v);
    EXPECT_FLOAT_EQ(14.0f / 128.0f, spline.quads[12].C().v);
    for (const auto& q : spline.quads)
        EXPECT_LE(q.C().v, 1.0f);
}

TEST_F(TexturedSpline, ASectionDrawsItsQuadsWithTheTextureOfItsKind)
{
    spline.SetTextures(empty.get(), normal.get(), delimiter.get(), Height(32, 64).get());
    StraightMesh(30);
    // Quad j >= 1 spans x 6 (j + 1) to 6 (j + 2): quads 9 to 18 cover x 60 to 120.
    {
        auto canvas = Solid(200, 100, kBlack);
        Kit::Graphics g(canvas.get());
        spline.DrawSection(SectionOver(10, 20, RoadPointEmpty), &g, false, true);
        EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 57, 50))) << "quad 8";
        EXPECT_TRUE(SameColour(kEmpty, Pixel(*canvas, 62, 50))) << "quad 9";
        EXPECT_TRUE(SameColour(kEmpty, Pixel(*canvas, 111, 50))) << "quad 17";
        EXPECT_TRUE(SameColour(kDelimiter, Pixel(*canvas, 117, 50))) << "quad 18";
        EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 123, 50))) << "quad 19";
    }
    {
        spline.reliefImage = spline.BuildRelief(spline.heightTexture.Get());
        ASSERT_EQ(spline.quads.size(), spline.reliefQuads.size());
        auto relief = Solid(32, 200, kRelief);
        spline.reliefImage = Kit::SharedPtr<Kit::MemoryImage>(relief.release());
        auto canvas = Solid(200, 100, kBlack);
        Kit::Graphics g(canvas.get());
        spline.DrawSection(SectionOver(10, 20, RoadPointBuilded), &g, false, true);
        // The relief quads 9 to 18 lie one pixel up and to the left of the road.
        EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 58, 50)));
        EXPECT_TRUE(SameColour(kRelief, Pixel(*canvas, 62, 50)));
        EXPECT_TRUE(SameColour(kRelief, Pixel(*canvas, 59, 50)));
        EXPECT_TRUE(SameColour(kRelief, Pixel(*canvas, 62, 34)));
        EXPECT_TRUE(SameColour(kNormal, Pixel(*canvas, 119, 50)));
        EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 121, 50)));
        EXPECT_EQ(0, g.mTransX) << "the translation comes back";
    }
    {
        auto canvas = Solid(200, 100, kBlack);
        Kit::Graphics g(canvas.get());
        spline.DrawSection(SectionOver(10, 20, RoadPointAbsent), &g, false, true);
        spline.DrawSection(SectionOver(10, 20, RoadPointBridge), &g, true, true);
        EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 62, 50))) << "absent road waits, bridges are items";
        spline.DrawSection(SectionOver(10, 20, RoadPointAbsent), &g, true, false);
        EXPECT_TRUE(SameColour(kNormal, Pixel(*canvas, 62, 50))) << "shown like built road, here without relief";
        EXPECT_TRUE(SameColour(kNormal, Pixel(*canvas, 62, 35)));
        EXPECT_TRUE(SameColour(kNormal, Pixel(*canvas, 59 + 1, 50)));
    }
}

// A planned section's end marker shows the delimiter tile at its own scale: the slice one step
// long around the tile's middle row (where the rope lies), one row of the tile a pixel along the
// road, neither squeezed nor stretched. The tile's rows are told apart by their green (4 a row; a
// textured draw may lose 1); along the road, at three places across the band, the marker's six
// pixels show the rows 29 to 34 of the 64-row tile, in order.
TEST_F(TexturedSpline, TheEndMarkerShowsOneStepOfTheDelimiterAtItsOwnScale)
{
    auto rows = std::make_unique<Kit::MemoryImage>();
    std::vector<uint32_t> pixels(size_t(32) * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x)
            pixels[size_t(y) * 32 + size_t(x)] = 0xFF0000FFu | (uint32_t(4 * y) << 8);
    rows->SetPixels(pixels.data(), 32, 64, true);
    spline.SetTextures(empty.get(), normal.get(), rows.get(), nullptr);
    StraightMesh(30);
    const auto [first, last] = spline.MarkerSteps(SectionOver(10, 20, RoadPointEmpty));
    ASSERT_EQ(18, first);
    ASSERT_EQ(18, last);
    // Quad 18 spans x 114 to 120.
    auto canvas = Solid(200, 100, kBlack);
    Kit::Graphics g(canvas.get());
    spline.DrawSection(SectionOver(10, 20, RoadPointEmpty), &g, false, false);
    for (int k = 0; k < 6; ++k)
        for (const int y : {42, 50, 58})
            EXPECT_NEAR(4 * (29 + k), Green(Pixel(*canvas, 114 + k, y)), 1)
                << "pixel " << k << " of the marker, row " << y;
    EXPECT_TRUE(SameColour(kEmpty, Pixel(*canvas, 111, 50))) << "the step before the marker";
}

TEST_F(TexturedSpline, ATextureIsItsSourceTwiceOneUnderTheOther)
{
    auto source = std::make_unique<Kit::MemoryImage>();
    const uint32_t pixels[] = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
    source->SetPixels(pixels, 2, 3, true);
    auto texture = Kit::TexturedSpline::MakeTexture(source.get());
    ASSERT_EQ(2, texture->GetWidth());
    ASSERT_EQ(6, texture->GetHeight());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_TRUE(SameColour(pixels[(y % 3) * 2 + x], Pixel(*texture, x, y))) << x << "," << y;
    spline.SetTextures(source.get(), source.get(), source.get(), nullptr);
    EXPECT_EQ(2.0f, spline.textureWidth);
    EXPECT_EQ(3.0f, spline.textureHeight);
    EXPECT_FALSE(spline.heightTexture);
}

TEST_F(TexturedSpline, AFlatHeightGivesAFaintShadowAndTransparentHeightNothing)
{
    auto height = Height(32, 64, 10);
    spline.SetTextures(empty.get(), normal.get(), delimiter.get(), height.get());
    StraightMesh(40);
    auto relief = spline.BuildRelief(spline.heightTexture.Get());
    const int rows = int(spline.totalLength + 1.0f);
    ASSERT_EQ(32, relief->GetWidth());
    ASSERT_EQ(rows, relief->GetHeight());
    ASSERT_EQ(spline.quads.size(), spline.reliefQuads.size());
    for (int y = 0; y < rows - 1; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint32_t expected = 0x0A000000u; // black at (20 - 0) / 2
            if (x == 0 || x == 31 || x == 10) expected = 0;
            ASSERT_EQ(expected, Pixel(*relief, x, y)) << x << "," << y;
        }
    }
    // The relief is laid once along the whole road.
    EXPECT_FLOAT_EQ(0.0f, spline.reliefQuads[0].A().v);
    EXPECT_FLOAT_EQ(6.0f * 38.0f / float(rows), spline.reliefQuads.back().C().v);
}

TEST_F(TexturedSpline, TheLightTableIsFullUpToAThirdAndDarkFromOne)
{
    spline.PrepareRelief(Height(4, 4).get());
    auto at = [&](int row, int column) { return spline.lightTable[size_t(row) * 256 + size_t(column)]; };
    EXPECT_EQ(255.0f, at(128, 128));
    EXPECT_EQ(255.0f, at(128, 128 + 42)) << "r = 42 / 128 below a third";
    EXPECT_LT(at(128, 128 + 43), 255.0f);
    EXPECT_EQ(255.0f * 0.75f, at(128 + 64, 128)) << "r = 1/2 gives 1.5 x 1/2";
    EXPECT_EQ(0.0f, at(128, 0)) << "r = 1";
    EXPECT_EQ(0.0f, at(0, 0));
    EXPECT_EQ(at(100, 30), at(30, 100));
    // The gradient map: a border of zeros, blue differences inside, the mark where transparent.
    auto steps = std::make_unique<Kit::MemoryImage>();
    const uint32_t pixels[] = {0xFF000010, 0xFF000020, 0xFF000030, 0xFF000040, 0xFF000050, 0xFF000070,
                               0x00000090, 0xFF0000A0, 0xFF0000B0, 0xFF0000C0, 0xFF0000D0, 0xFF0000E0};
    steps->SetPixels(pixels, 4, 3, true);
    spline.PrepareRelief(steps.get());
    ASSERT_EQ(12u, spline.gradientMap.size());
    EXPECT_EQ(Kit::TexturedSpline::Gradient(0, 0), spline.gradientMap[0]);
    EXPECT_EQ(Kit::TexturedSpline::Gradient(0x70 - 0x50, 0x70 - 0x20), spline.gradientMap[5]);
    EXPECT_EQ(Kit::TexturedSpline::Gradient(8123, 8123), spline.gradientMap[6]);
    EXPECT_EQ(Kit::TexturedSpline::Gradient(0, 0), spline.gradientMap[7]);
}

TEST_F(TexturedSpline, ALongRoadOverASmallHeightTextureStaysInsideItsGradients)
{
    // The height texture is narrower and shorter than the band: its rows wrap, columns beyond
    // it stay transparent.
    auto height = Height(16, 8);
    spline.SetTextures(empty.get(), normal.get(), delimiter.get(), height.get());
    StraightMesh(200);
    auto relief = spline.BuildRelief(spline.heightTexture.Get());
    ASSERT_EQ(32, relief->GetWidth());
    for (int y = 0; y < relief->GetHeight() - 1; y += 7) {
        EXPECT_TRUE(SameColour(0x0A000000u, Pixel(*relief, 5, y))) << y;
        EXPECT_TRUE(SameColour(0u, Pixel(*relief, 20, y))) << y;
    }
}

TEST_F(TexturedSpline, AReliefOnADisplayImageDrawsWhatWasWrittenIntoIt)
{
    displaytest::DisplayFixture fixture(32);
    fixture.Init();
    fixture.app.mDisplay = fixture.display.get();
    {
        Kit::TexturedSpline road;
        auto height = Height(32, 64);
        road.SetTextures(empty.get(), normal.get(), delimiter.get(), height.get());
        EXPECT_NE(nullptr, dynamic_cast<Kit::DDImage*>(road.normalTexture.Get()));
        road.samples.clear();
        for (int i = 0; i < 20; ++i)
            road.samples.push_back(FPoint(6.0f * float(i), 50.0f));
        road.BuildMesh();
        road.reliefImage = road.BuildRelief(road.heightTexture.Get());
        ASSERT_NE(nullptr, dynamic_cast<Kit::DDImage*>(road.reliefImage.Get()));
        auto canvas = Solid(200, 100, 0xFFFFFFFF);
        Kit::Graphics g(canvas.get());
        g.DrawTrianglesTex(road.reliefImage.Get(), road.reliefQuads[5].vertices, 2);
        // Black at alpha 10 over white.
        const uint32_t shaded = Pixel(*canvas, 40, 50);
        EXPECT_NEAR(255 - 255 * 10 / 255, Red(shaded), 1);
        EXPECT_LT(Red(shaded), 255);
        EXPECT_TRUE(SameColour(0xFFFFFFFFu, Pixel(*canvas, 40, 90)));
    }
    fixture.app.mDisplay = nullptr;
}

} // namespace
