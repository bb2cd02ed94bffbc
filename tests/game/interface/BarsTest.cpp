// The bars: the gliding value of the two widget bars, the critical image, the bonus bar's pulse
// flags and pulse, and what the building, animal and round bars draw.
#include "game/BoardTestSupport.h"
#include "game/DrawTestSupport.h"

#include "game/interface/BarValue.h"
#include "game/interface/CriticalBar.h"
#include "game/interface/ProgressBar.h"
#include "game/interface/ProgressButtonBar.h"
#include "game/interface/RoundBar.h"
#include "game/interface/SimpleProgressBar.h"

#include "duzeze/appframework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using namespace drawtest;

class Bars : public BoardFixture
{
protected:
    // A 40 x 40 canvas of opaque black.
    std::unique_ptr<Kit::MemoryImage> canvas = Solid(40, 40, kBlack);
    std::unique_ptr<Kit::Graphics> g{canvas->CreateGraphics()};

    Bars() { EnableTriangles(); }
    uint32_t At(int x, int y) { return Pixel(*canvas, x, y); }
    // A strip of flat cels, columns x rows of w x h, cel n in colours[n].
    static std::unique_ptr<Kit::MemoryImage> Cels(int columns, int rows, int w, int h,
                                                  std::vector<uint32_t> colours)
    {
        std::vector<uint32_t> pixels(size_t(columns * w) * size_t(rows * h));
        for (int y = 0; y < rows * h; ++y)
            for (int x = 0; x < columns * w; ++x)
                pixels[size_t(y) * size_t(columns * w) + size_t(x)] =
                    colours[size_t((y / h) * columns + x / w)];
        auto image = std::make_unique<Kit::MemoryImage>();
        image->SetPixels(pixels.data(), columns * w, rows * h, true);
        image->mNumCols = columns;
        image->mNumRows = rows;
        return image;
    }
    void Clear()
    {
        g->SetColor(Kit::Color(0, 0, 0, 255));
        g->FillRect(0, 0, 40, 40);
        g->SetColor(Kit::Color(255, 255, 255, 255));
    }
};

TEST_F(Bars, TheLevelTimeBarFallsSlowlyAndRisesAtOnce)
{
    Kit::CriticalBar bar("IMAGE_II_PROGRESS_NORMAL", "IMAGE_II_PROGRESS_CRITICAL");
    EXPECT_EQ(20, bar.mWidth);
    EXPECT_EQ(4, bar.mHeight);
    EXPECT_FALSE(bar.mClip);
    EXPECT_FALSE(bar.mMouseVisible);
    bar.value.current = bar.value.target = 1.0f;
    bar.value.target = 0.5f;
    // 0.02 a draw: 24 draws leave 0.52, the 25th reaches 0.5 (within the float steps' rounding).
    for (int i = 0; i < 24; ++i)
        bar.OnDraw(g.get());
    EXPECT_NEAR(0.52f, bar.value.current, 1e-5f);
    bar.OnDraw(g.get());
    EXPECT_NEAR(0.5f, bar.value.current, 1e-5f);
    bar.OnDraw(g.get());
    EXPECT_EQ(0.5f, bar.value.current);
    bar.value.target = 1.0f;
    bar.OnDraw(g.get());
    EXPECT_EQ(1.0f, bar.value.current);
}

TEST_F(Bars, AtThreeTenthsTheCriticalImageIsDrawn)
{
    Kit::CriticalBar bar("IMAGE_II_PROGRESS_NORMAL", "IMAGE_II_PROGRESS_CRITICAL");
    struct Case
    {
        float value;
        uint32_t colour;
        int width;
    };
    // 20 pixels wide: the drawn width is (int)(20 x value + 0.5).
    for (const Case& c :
         {Case{0.3f, 0xFFFF0000u, 6}, Case{0.35f, 0xFF00FF00u, 7}, Case{0.5f, 0xFF00FF00u, 10}}) {
        Clear();
        bar.value.current = bar.value.target = c.value;
        bar.OnDraw(g.get());
        EXPECT_TRUE(SameColour(c.colour, At(c.width - 1, 1))) << c.value;
        EXPECT_TRUE(SameColour(kBlack, At(c.width, 1))) << c.value;
    }
}

// The bonus bar glides: up by a hundredth a draw, down by two hundredths. Its drawn width on the
// 20-pixel fixture strip is (int)(20 x value + 0.5).
TEST_F(Bars, TheBonusBarRisesByAHundredthAndFallsByTwoHundredthsADraw)
{
    Kit::ProgressBar bar("IMG_II_BAR_BONUS");
    auto widthAfter = [&](int draws) {
        for (int i = 0; i < draws; ++i) {
            Clear();
            bar.OnDraw(g.get());
        }
        int width = 0;
        while (width < 40 && !SameColour(kBlack, At(width, 1)))
            ++width;
        return width;
    };
    bar.SetTarget(0.5f);
    const struct
    {
        float target; // < 0: keep the target
        int draws, width;
    } steps[] = {{-1.0f, 1, 0}, {-1.0f, 24, 5}, {-1.0f, 25, 10}, {-1.0f, 10, 10},
                 {0.2f, 5, 8},  {-1.0f, 10, 4}};
    for (const auto& s : steps) {
        if (s.target >= 0.0f) bar.SetTarget(s.target);
        EXPECT_EQ(s.width, widthAfter(s.draws)) << s.target << " " << s.draws;
    }
}

TEST_F(Bars, TheBonusBarsPulseFlagsFollowTheTarget)
{
    Kit::ProgressBar bar("IMG_II_BAR_BONUS");
    struct Case
    {
        float value;
        bool pulse;
        bool full;
        float target;
        int32_t level; // the pulse level after the call (80 after Init)
    };
    const Case cases[] = {{1.2f, true, true, 1.0f, 80},
                          {-0.2f, true, false, 0.0f, 80},
                          {1.0f, true, true, 1.0f, 80},
                          {0.15f, true, false, 0.15f, 80},
                          {0.5f, false, false, 0.5f, 0}};
    for (const Case& c : cases) {
        bar.Init();
        bar.SetTarget(c.value);
        EXPECT_EQ(c.pulse, bar.pulseOn) << c.value;
        EXPECT_EQ(c.full, bar.full) << c.value;
        EXPECT_FLOAT_EQ(c.target, bar.value.target) << c.value;
        EXPECT_EQ(c.level, bar.pulseLevel) << c.value;
        EXPECT_EQ(0.0f, bar.value.current) << c.value;
    }
    bar.Init();
    bar.SetTarget(1.0f);
    bar.SetTarget(0.5f);
    EXPECT_FALSE(bar.pulseOn);
    EXPECT_EQ(0, bar.pulseLevel);
    EXPECT_TRUE(bar.full);
    EXPECT_FLOAT_EQ(0.5f, bar.value.target);
    EXPECT_EQ(0.0f, bar.value.current);
    bar.SetValue(0.7f);
    EXPECT_FLOAT_EQ(0.7f, bar.value.current);
}

TEST_F(Bars, ThePulseRunsDownThenUpToTwoHundred)
{
    Kit::ProgressBar bar("IMG_II_BAR_BONUS");
    bar.SetTarget(0.0f);
    std::vector<int> levels;
    for (int i = 0; i < 80; ++i) {
        levels.push_back(bar.pulseLevel);
        bar.OnUpdate();
    }
    std::vector<int> expected;
    for (int v = 80; v >= 0; v -= 4)
        expected.push_back(v);
    for (int v = 4; v <= 200; v += 4)
        expected.push_back(v);
    for (int v = 196; expected.size() < 80; v -= 4)
        expected.push_back(v);
    EXPECT_EQ(expected, levels);
}

// An upright bar fills from the bottom. While it pulses its glow adds the pulse level over the
// filled part: white at the full end, reddish (red at its strongest) at the empty end; without
// the pulse nothing is added.
TEST_F(Bars, AnUprightBarFillsFromTheBottomAndGlowsWhilePulsing)
{
    auto fill = Solid(4, 10, 0xFF404040);
    Kit::ProgressBar bar("IMG_II_BAR_BONUS");
    bar.image = fill.get();
    bar.SetBounds(0, 0, 4, 10);
    struct Case
    {
        bool glow, pulse, full;
        uint32_t lit; // a pixel of the filled lower half
    };
    // The glow adds the fill's 0x40 scaled by the pulse colour: 0x40 x 80 / 255 = 0x14.
    const Case cases[] = {{false, false, false, 0xFF404040}, {true, false, false, 0xFF404040},
                          {true, true, true, 0xFF545454},    {true, true, false, 0xFF805454}};
    for (const Case& c : cases) {
        Clear();
        bar.vertical = !c.glow;
        bar.pulseOn = c.pulse;
        bar.full = c.full;
        bar.pulseLevel = 80;
        bar.value.current = bar.value.target = 0.5f;
        if (c.glow)
            bar.DrawVerticalGlow(g.get());
        else
            bar.OnDraw(g.get());
        SCOPED_TRACE(std::to_string(c.glow) + std::to_string(c.pulse) + std::to_string(c.full));
        EXPECT_TRUE(SameColour(c.lit, At(1, 8), 2));
        EXPECT_TRUE(SameColour(c.lit, At(2, 5), 2));
        EXPECT_TRUE(SameColour(kBlack, At(1, 4)));
        EXPECT_TRUE(SameColour(kBlack, At(1, 0)));
    }
}

TEST_F(Bars, TheAnimalBarDrawsNothingAtZero)
{
    // The shape of "IMG_II_ANIMAL_VER_BAR": two upright cels, the frame and the fill.
    auto image = Cels(2, 1, 4, 10, {0xFF404040, 0xFFFF00FF});
    Kit::SimpleProgressBar bar;
    bar.Setup(image.get(), image.get());
    ASSERT_TRUE(bar.fillImage);
    EXPECT_EQ(4, bar.fillImage->GetWidth());
    EXPECT_EQ(10, bar.fillImage->GetHeight());
    bar.progress = 0.0f;
    bar.Draw(*g, 20, 20);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(kBlack, At(x, y));
    // Half the fill from the bottom, over the frame's grey (the frame and fill are 4 x 10 centred on 20, 20).
    bar.vertical = true;
    bar.progress = 0.5f;
    bar.Draw(*g, 20, 20);
    // (The fill is drawn at a float position: its edge pixels are left to the frame.)
    EXPECT_TRUE(SameColour(0xFF404040u, At(19, 17)));
    EXPECT_TRUE(SameColour(0xFFFF00FFu, At(19, 21)));
    EXPECT_TRUE(SameColour(0xFFFF00FFu, At(20, 23)));
}

TEST_F(Bars, AButtonDrawsItsRowOfTheStrip)
{
    // The shapes of "IMG_II_BUILDING_HOR_BAR" (frame row, fill row) and "IMG_II_BUILDING_BUTTONS" (9 rows).
    auto strip = Cels(1, 2, 10, 4, {0xFF404040, 0xFF00FFFF});
    auto buttons = Cels(1, 9, 4, 4,
                        {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000, 0xFF500000, 0xFF600000, 0xFF700000,
                         0xFF800000, 0xFF900000});
    Kit::ProgressButtonBar bar;
    bar.Setup(strip.get(), buttons.get(), strip.get());
    bar.mode = Kit::BarModeButton;
    bar.buttonKind = 2;
    bar.buttonState = 1;
    bar.Draw(*g, 20, 20, 1.0f);
    // Row 7 of the 4 x 4 rows is 0x800000.
    EXPECT_TRUE(SameColour(0xFF800000u, At(19, 19)));
    EXPECT_TRUE(SameColour(kBlack, At(23, 19)));

    // Mode 2: the frame row, then the fill cut to the progress (10 x 4 centred on 20, 20).
    Clear();
    bar.mode = Kit::BarModeBar;
    bar.progress = 0.5f;
    bar.Draw(*g, 20, 20, 1.0f);
    EXPECT_TRUE(SameColour(0xFF00FFFFu, At(16, 19)));
    EXPECT_TRUE(SameColour(0xFF00FFFFu, At(18, 20)));
    EXPECT_TRUE(SameColour(0xFF404040u, At(21, 19)));
    bar.mode = Kit::BarModeNone;
    Clear();
    bar.Draw(*g, 20, 20, 1.0f);
    EXPECT_TRUE(SameColour(kBlack, At(20, 20)));
}

TEST_F(Bars, TheRoundBarsArcFillsClockwiseFromTheTop)
{
    auto disc = Solid(16, 16, 0xFFFFFF00);
    Kit::RoundBar bar;
    bar.arcImage = disc.get();
    bar.kind = 3;
    bar.progress = 0.5f;
    bar.Draw(*g, 20, 20);
    // The right half of the inscribed ellipse: 32 wedges.
    EXPECT_TRUE(SameColour(0xFFFFFF00u, At(24, 20)));
    EXPECT_TRUE(SameColour(0xFFFFFF00u, At(21, 14)));
    EXPECT_TRUE(SameColour(0xFFFFFF00u, At(21, 26)));
    EXPECT_TRUE(SameColour(kBlack, At(16, 20)));
    EXPECT_TRUE(SameColour(kBlack, At(18, 14)));
    EXPECT_TRUE(SameColour(kBlack, At(18, 26)));
    // Outside the ellipse nothing.
    EXPECT_TRUE(SameColour(kBlack, At(27, 13)));

    // More than the whole: the 64 wedges of the ellipse and no more.
    Clear();
    bar.progress = 1.7f;
    bar.Draw(*g, 20, 20);
    EXPECT_TRUE(SameColour(0xFFFFFF00u, At(16, 20)));
    EXPECT_TRUE(SameColour(0xFFFFFF00u, At(24, 20)));
    EXPECT_TRUE(SameColour(kBlack, At(27, 13)));
}

TEST_F(Bars, EachKindDrawsItsImages)
{
    auto first = Solid(4, 4, 0xFFFF0000);
    auto second = Solid(4, 4, 0xFF00FF00);
    auto third = Solid(2, 2, 0xFF0000FF);
    auto arc = Solid(8, 8, 0xFFFFFF00);
    struct Case
    {
        int kind;
        uint32_t centre; // the pixel just up-left of the centre
        uint32_t corner; // (17, 17): inside the 4 x 4 cels and the arc's ellipse, outside the third's 2 x 2
    };
    const Case cases[] = {
        {1, 0xFFFF0000, 0xFFFF0000}, {2, 0xFF00FF00, 0xFF00FF00}, {3, 0xFFFFFF00, 0xFFFFFF00},
        {4, 0xFFFFFF00, 0xFFFFFF00}, {5, 0xFF0000FF, 0xFF00FF00}, {0, kBlack, kBlack},
        {6, kBlack, kBlack},
    };
    auto draw = [&](int kind, float progress) {
        Clear();
        Kit::RoundBar bar;
        bar.firstImage = first.get();
        bar.secondImage = second.get();
        bar.thirdImage = third.get();
        bar.arcImage = arc.get();
        bar.kind = kind;
        bar.progress = progress;
        bar.Draw(*g, 19, 19);
    };
    for (const Case& c : cases) {
        draw(c.kind, 1.0f);
        EXPECT_TRUE(SameColour(c.centre, At(18, 18))) << c.kind;
        EXPECT_TRUE(SameColour(c.corner, At(17, 17))) << c.kind;
    }
    // Without progress the arc is absent and the picture under it shows: kinds 3 and 5 stand on
    // the second, kind 4 on the first.
    for (const Case& c : {Case{3, 0xFF00FF00, 0xFF00FF00}, Case{4, 0xFFFF0000, 0xFFFF0000}}) {
        draw(c.kind, 0.0f);
        EXPECT_TRUE(SameColour(c.centre, At(18, 18))) << c.kind << " without progress";
        EXPECT_TRUE(SameColour(c.corner, At(17, 17))) << c.kind << " without progress";
    }
    // An unset image is skipped.
    Clear();
    Kit::RoundBar bare;
    bare.kind = 3;
    bare.progress = 1.0f;
    bare.Draw(*g, 19, 19);
    EXPECT_TRUE(SameColour(kBlack, At(18, 18)));
}

TEST_F(Bars, MakeBarImageCopiesOneCel)
{
    auto strip = Strip(3, 5, 4);
    auto copy = Kit::MakeBarImage(strip.get(), 1);
    ASSERT_TRUE(copy);
    EXPECT_EQ(5, copy->GetWidth());
    EXPECT_EQ(4, copy->GetHeight());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_TRUE(SameColour(CelColour(1), Pixel(*copy, x, y)));
}

} // namespace
