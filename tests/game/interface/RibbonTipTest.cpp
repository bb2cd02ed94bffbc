// The ribbon banner: the grow and drop sequences with their timing, the placement of a centred box
// (kept on the screen, the top and side limits, even sizes), a new show cutting one short, the
// ribbon without a font, and a ribbon held by a moving-items array.
#include "RecordingFont.h"
#include "game/BoardTestSupport.h"
#include "game/DrawTestSupport.h"

#include "game/interface/MoveableItemsArray.h"
#include "game/interface/RibbonTip.h"

#include "duzeze/appframework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace boardtest;

class RibbonTip : public BoardFixture
{
protected:
    std::vector<interfacetest::DrawnText> drawn;
    interfacetest::RecordingFont font{&drawn};
    // A right end 39 wide: a text of n characters makes a box 6n + 39 + 45 wide.
    std::unique_ptr<Kit::MemoryImage> rightEnd = drawtest::Solid(39, 58, 0xFF806040);
    Kit::RibbonTip tip;
    RibbonTip()
    {
        tip.font = &font;
        tip.rightImage = rightEnd.get();
    }
    // Steps by 10 ms until the ribbon is invisible; the time it took.
    int StepsUntilGone(int limitMs = 10000)
    {
        int ms = 0;
        while (tip.IsActive() && ms < limitMs) {
            tip.Update(10);
            ms += 10;
        }
        return ms;
    }
};

TEST_F(RibbonTip, AGrowRibbonWaitsGrowsInStaysAndFadesOut)
{
    tip.Show(Kit::RibbonTipGrow, 512.0f, 300.0f, L"Hello");
    EXPECT_TRUE(tip.IsActive());
    EXPECT_EQ(tip.stage, 1);
    int ms = 0;
    while (ms < 1000) {
        tip.Update(10);
        ms += 10;
        ASSERT_FLOAT_EQ(tip.alpha, 0.0f) << ms;
        ASSERT_FLOAT_EQ(tip.scale, 0.5f) << ms;
    }
    // Then it grows from half to full size while it fades in within 300 ms.
    int fullAt = -1;
    float lastScale = 0.5f;
    while (ms < 1500) {
        tip.Update(10);
        ms += 10;
        EXPECT_GE(tip.scale, lastScale);
        lastScale = tip.scale;
        if (ms == 1150) { // 130 ms into the 300 (it starts two steps after the wait), evenly
            EXPECT_NEAR(tip.alpha, 255.0f * 130.0f / 300.0f, 3.0f);
            EXPECT_NEAR(tip.scale, 0.5f + 0.5f * 130.0f / 300.0f, 0.01f);
        }
        if (fullAt < 0 && tip.alpha >= 255.0f && tip.scale >= 1.0f) fullAt = ms;
    }
    EXPECT_NEAR(fullAt, 1300, 40);
    EXPECT_EQ(tip.stage, 3);
    ms += StepsUntilGone();
    // 1000 + 300 + 4000 + 500 ms, plus the kit's completion steps of the four tweens.
    EXPECT_GE(ms, 5800);
    EXPECT_LE(ms, 5900);
    EXPECT_FLOAT_EQ(tip.alpha, 0.0f);
    EXPECT_EQ(tip.stage, 0);
}

TEST_F(RibbonTip, TheEveningRibbonDropsFromItsLeftEdge)
{
    tip.Show(Kit::RibbonTipDrop, 10.0f, -20.0f, L"Evening falls");
    EXPECT_FALSE(tip.centred);
    EXPECT_FLOAT_EQ(tip.currentX, 10.0f);
    EXPECT_FLOAT_EQ(tip.currentY, -20.0f);
    EXPECT_EQ(tip.stage, 2);
    int ms = 0;
    float lastY = -20.0f;
    while (tip.stage == 2 && ms < 1000) {
        tip.Update(10);
        ms += 10;
        EXPECT_GE(tip.currentY, lastY);
        lastY = tip.currentY;
        EXPECT_FLOAT_EQ(tip.currentX, 10.0f);
        // Eased out: half-way down (the sine of 30 degrees) after a third of its 300 ms.
        if (ms == 100) {
            EXPECT_NEAR(tip.currentY, 10.0f, 4.0f);
        }
    }
    EXPECT_NEAR(ms, 300, 30);
    EXPECT_FLOAT_EQ(tip.currentY, 40.0f);
    EXPECT_FLOAT_EQ(tip.alpha, 255.0f);
    // Stays 3000 ms, fades out in 500.
    ms += StepsUntilGone();
    EXPECT_GE(ms, 3800);
    EXPECT_LE(ms, 3900);

    // Drawn at full scale with the box's left edge at x and its middle at y: the 600 x 58 image is
    // centred on (x + 300, y + 29 - H / 2).
    drawtest::EnableTriangles();
    tip.Show(Kit::RibbonTipDrop, 10.0f, 100.0f, L"Evening falls");
    tip.alpha = 255.0f;
    Kit::MemoryImage target;
    target.CreateBlank(700, 300);
    std::unique_ptr<Kit::Graphics> g(target.CreateGraphics());
    tip.leftImage = nullptr; // the fixture's body would cover everything: draw the right end only
    tip.rightImage = rightEnd.get();
    tip.Render();
    tip.Draw(g.get());
    const int w = 13 * 6;
    const int H = int(tip.boxHeight);
    // The right end stands at w + 45 in the image, whose top is at y + 29 - H/2 - 29.
    const int top = 100 - H / 2;
    EXPECT_TRUE(drawtest::SameColour(0xFF806040, drawtest::Pixel(target, 10 + w + 45 + 2, top + 2), 2));
    EXPECT_EQ(drawtest::Alpha(drawtest::Pixel(target, 10 + w + 45 - 3, top + 2)), 0);
}

TEST_F(RibbonTip, ACentredBoxIsPlacedOnTheScreen)
{
    // 36 characters: a box 300 wide; at x 100 its left edge would be at -50.
    const std::wstring text(36, L'x');
    tip.Show(Kit::RibbonTipGrow, 100.0f, 300.0f, text);
    EXPECT_FLOAT_EQ(tip.boxWidth, 300.0f);
    EXPECT_FLOAT_EQ(tip.positionX, 150.0f);
    // At the right edge of the screen it is pushed left.
    tip.Show(Kit::RibbonTipGrow, 1000.0f, 300.0f, text);
    EXPECT_FLOAT_EQ(tip.positionX, 1024.0f - 150.0f);
    // An owner that keeps it off a frame at the screen's sides moves the left limit and the width.
    tip.leftLimit = 14;
    tip.areaWidth = 1024 - 14;
    tip.Show(Kit::RibbonTipGrow, 100.0f, 300.0f, text);
    EXPECT_FLOAT_EQ(tip.positionX, 14.0f + 150.0f);
    tip.Show(Kit::RibbonTipGrow, 1000.0f, 300.0f, text);
    EXPECT_FLOAT_EQ(tip.positionX, 1024.0f - 14.0f - 150.0f);
    tip.leftLimit = 0;
    tip.areaWidth = 1024;
    // Its top is kept at the top limit: 0 by default, -34 when the owner asks.
    tip.Show(Kit::RibbonTipGrow, 500.0f, -40.0f, text);
    const float halfHeight = tip.boxHeight / 2.0f;
    EXPECT_FLOAT_EQ(tip.positionY, halfHeight);
    tip.topLimit = -34.0f;
    tip.Show(Kit::RibbonTipGrow, 500.0f, -40.0f, text);
    EXPECT_FLOAT_EQ(tip.positionY, halfHeight - 34.0f);
    // Position given as a float is truncated to whole pixels first.
    tip.Show(Kit::RibbonTipGrow, 500.9f, 300.7f, text);
    EXPECT_FLOAT_EQ(tip.positionX, 500.0f);
    EXPECT_FLOAT_EQ(tip.positionY, 300.0f);
}

TEST_F(RibbonTip, AnOddSizeIsStoredEven)
{
    struct Case
    {
        int characters;
        float width; // 6n + 39 + 45
    };
    for (const Case& c : {Case{10, 144.0f}, Case{11, 150.0f}}) {
        tip.rightImage = rightEnd.get();
        tip.Show(Kit::RibbonTipGrow, 500.0f, 300.0f, std::wstring(size_t(c.characters), L'x'));
        EXPECT_FLOAT_EQ(tip.boxWidth, c.width) << c.characters;
    }
    // An odd width: a right end 40 wide gives 6n + 85, odd, stored one larger.
    auto odd = drawtest::Solid(40, 58, 0xFF806040);
    tip.rightImage = odd.get();
    tip.Show(Kit::RibbonTipGrow, 500.0f, 300.0f, std::wstring(10, L'x'));
    EXPECT_FLOAT_EQ(tip.boxWidth, 146.0f);
    tip.rightImage = rightEnd.get();
}

TEST_F(RibbonTip, ANewShowRestartsFromItsModesFirstStage)
{
    tip.Show(Kit::RibbonTipGrow, 500.0f, 300.0f, L"First");
    for (int ms = 0; ms < 2000; ms += 10)
        tip.Update(10);
    ASSERT_EQ(tip.stage, 3);
    tip.Show(Kit::RibbonTipDrop, 10.0f, -20.0f, L"Second\\nline");
    EXPECT_EQ(tip.stage, 2);
    EXPECT_EQ(tip.text, L"Second\nline");
    EXPECT_FLOAT_EQ(tip.alpha, 0.0f);
    tip.Show(Kit::RibbonTipGrow, 500.0f, 300.0f, L"Third");
    EXPECT_EQ(tip.stage, 1);
    EXPECT_EQ(tip.text, L"Third");
}

TEST_F(RibbonTip, WithoutAFontItMeasuresNothingRendersNothingAndStillRuns)
{
    tip.font = nullptr;
    tip.Show(Kit::RibbonTipGrow, 500.0f, 300.0f, L"Hello");
    int32_t w = -1, h = -1;
    tip.MeasureText(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FLOAT_EQ(tip.boxWidth, 0.0f);
    EXPECT_TRUE(drawn.empty());
    const int ms = StepsUntilGone();
    EXPECT_GE(ms, 5800);
    EXPECT_LE(ms, 5900);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(RibbonTip, AMovingItemsArrayDeletesItOnceInvisible)
{
    struct Watched : Kit::RibbonTip
    {
        bool* gone;
        explicit Watched(bool* flag) : gone(flag) {}
        ~Watched() override { *gone = true; }
    };
    bool gone = false;
    Kit::MoveableItemsArray array;
    auto* ribbon = new Watched(&gone);
    ribbon->Show(Kit::RibbonTipDrop, 10.0f, -20.0f, L"Bye");
    array.Add(ribbon);
    int ms = 0;
    while (!gone && ms < 10000) {
        array.Update(10);
        ms += 10;
    }
    EXPECT_TRUE(gone);
    EXPECT_GE(ms, 3800);
    EXPECT_LE(ms, 3920);
}

// What each mode shows once it stands: a ribbon shown at once is opaque at full size from the
// start; a grow ribbon, once grown, is opaque at full size too (its right end as wide as the
// picture); half-way through its growth it is smaller and still see-through.
TEST_F(RibbonTip, EachModeStandsOpaqueAtFullSize)
{
    drawtest::EnableTriangles();
    struct Case
    {
        int32_t mode;
        int ms;      // stepped after the show
        int width;   // of the right end's run through the ribbon's middle
        int alphaLow, alphaHigh;
    };
    const Case cases[] = {{Kit::RibbonTipAtOnce, 0, 39, 255, 255},
                          {Kit::RibbonTipGrow, 1500, 39, 255, 255},
                          {Kit::RibbonTipGrow, 1150, 29, 110, 145}};
    for (const Case& c : cases) {
        Kit::RibbonTip ribbon;
        ribbon.font = &font;
        ribbon.leftImage = nullptr; // the right end alone
        ribbon.rightImage = rightEnd.get();
        ribbon.Show(c.mode, 400.0f, 200.0f, L"Hello");
        for (int ms = 0; ms < c.ms; ms += 10)
            ribbon.Update(10);
        Kit::MemoryImage target;
        target.CreateBlank(800, 400);
        {
            std::unique_ptr<Kit::Graphics> g(target.CreateGraphics());
            ribbon.Draw(g.get());
        }
        int run = 0, best = 0, alpha = 0;
        uint32_t colour = 0;
        for (int x = 0; x < 800; ++x) {
            const uint32_t p = drawtest::Pixel(target, x, 200);
            const bool end = drawtest::Alpha(p) > 0; // nothing but the right end is drawn
            run = end ? run + 1 : 0;
            if (run > best) {
                best = run;
                alpha = drawtest::Alpha(p);
                colour = p;
            }
        }
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.ms) + " ms");
        EXPECT_NEAR(best, c.width, 1);
        EXPECT_GE(alpha, c.alphaLow);
        EXPECT_LE(alpha, c.alphaHigh);
        if (c.alphaLow == 255) {
            EXPECT_TRUE(drawtest::SameColour(0xFF806040, colour, 2));
        }
    }
}


// A grow ribbon shown again grows in as it did when first shown: after it vanished (it was left at
// full size, see-through) and when cut short while it stood opaque at full size, every frame of the
// first 1.5 s (the wait, the growth and the first of the standing ribbon) matches the first show's.
TEST_F(RibbonTip, AGrowRibbonShownAgainGrowsInAsAtItsFirstShow)
{
    drawtest::EnableTriangles();
    tip.leftImage = nullptr; // the right end alone: its width shows the scale, its pixels the alpha
    // The ribbon drawn every 50 ms from a show: per frame, the pixels drawn and their summed alpha.
    const auto frames = [this] {
        std::vector<std::pair<int, int>> out;
        tip.Show(Kit::RibbonTipGrow, 400.0f, 200.0f, L"Hello");
        for (int ms = 0; ms <= 1500; ms += 50) {
            Kit::MemoryImage target;
            target.CreateBlank(800, 400);
            {
                std::unique_ptr<Kit::Graphics> g(target.CreateGraphics());
                tip.Draw(g.get());
            }
            int drawn = 0, alpha = 0;
            for (int y = 0; y < 400; ++y)
                for (int x = 0; x < 800; ++x) {
                    const int a = drawtest::Alpha(drawtest::Pixel(target, x, y));
                    drawn += a > 0 ? 1 : 0;
                    alpha += a;
                }
            out.emplace_back(drawn, alpha);
            for (int step = 0; step < 5; ++step)
                tip.Update(10);
        }
        return out;
    };
    const auto first = frames();
    // The first show: nothing for the wait, then a growing picture, then the standing one.
    ASSERT_EQ(first.front().first, 0);
    ASSERT_GT(first[23].first, 0); // 1150 ms: growing
    ASSERT_GT(first.back().first, first[23].first);
    const auto compare = [&first](const std::vector<std::pair<int, int>>& again, const char* when) {
        ASSERT_EQ(again.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i) {
            SCOPED_TRACE(std::string(when) + ", " + std::to_string(50 * i) + " ms after the show");
            EXPECT_EQ(again[i].first, first[i].first);
            EXPECT_NEAR(again[i].second, first[i].second, first[i].second / 100 + 1);
        }
    };
    // It vanished (faded out at full size), then is shown again.
    StepsUntilGone();
    ASSERT_FALSE(tip.IsActive());
    compare(frames(), "shown again after it vanished");
    // Shown again while it stands opaque at full size.
    ASSERT_EQ(tip.stage, 3);
    compare(frames(), "shown again while it stood");
}

} // namespace
