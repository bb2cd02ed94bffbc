// The cross of a refused click and the floating gain: their timelines on the tween kit's 10 ms
// steps, the pool handing a cross out again, where the cross draws, what the gain renders (text,
// icon, the render kept for a repeated amount), its start state and its font.
#include "GameEffectsFixture.h"
#include "game/DrawTestSupport.h"

#include "game/MultiEffects.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "effects/CrossEffect.h"
#include "effects/FloatingUpResEffect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using namespace drawtest;

using gameeffectstest::GameEffects;

// ----- the cross -----

TEST_F(GameEffects, ACrossHoldsThenFadesAndShrinksAndStopsAfter1100Ms)
{
    Kit::CrossEffect cross;
    EXPECT_EQ(LookupImage("IMG_II_CROSS", true), cross.mImage);
    EXPECT_FALSE(cross.mVisible);
    cross.mAlpha = 12.0f;
    cross.Start();
    EXPECT_TRUE(cross.mVisible);
    EXPECT_EQ(255.0f, cross.mAlpha);
    int ms = 0;
    // Full size for the first 100 ms (and the step in which the hold completes).
    for (; ms < 110; ms += 10) {
        cross.Update(10);
        EXPECT_EQ(255.0f, cross.mAlpha) << ms;
        EXPECT_EQ(1.0f, cross.mScaleX) << ms;
    }
    float alpha = cross.mAlpha, scale = cross.mScaleX;
    int fadedAt = -1;
    while (cross.mRunning && ms < 3000) {
        cross.Update(10);
        ms += 10;
        EXPECT_LE(cross.mAlpha, alpha) << ms;
        EXPECT_LE(cross.mScaleX, scale) << ms;
        EXPECT_EQ(cross.mScaleX, cross.mScaleY) << ms;
        alpha = cross.mAlpha;
        scale = cross.mScaleX;
        if (fadedAt < 0 && alpha <= 0.0f) fadedAt = ms;
        // Both eased out: 400 ms after the hold the fade is 0.71 through (the sine of 45
        // degrees), the shrink 0.59 (the sine of 36 degrees).
        if (ms == 510) {
            EXPECT_NEAR(alpha, 255.0f * (1.0f - 0.707f), 6.0f);
            EXPECT_NEAR(scale, 1.0f - 0.588f, 0.02f);
        }
    }
    // The fade ends 800 ms after the hold, the shrink 1000 ms after it: the cross stops then.
    EXPECT_GE(fadedAt, 900);
    EXPECT_LE(fadedAt, 940);
    EXPECT_GE(ms, 1110);
    EXPECT_LE(ms, 1140);
    EXPECT_FALSE(cross.mVisible);
    EXPECT_EQ(0.0f, cross.mScaleX);
}

TEST_F(GameEffects, ThePoolHandsACrossOutAgainOnlyOnceItHasStopped)
{
    Kit::MultiEffects<Kit::CrossEffect> crosses;
    Kit::CrossEffect* first = crosses.Acquire();
    first->Start();
    int ms = 0;
    while (first->mRunning && ms < 3000) {
        EXPECT_NE(first, crosses.Acquire()) << ms;
        crosses.Update(10);
        ms += 10;
    }
    EXPECT_GE(ms, 1100);
    EXPECT_EQ(first, crosses.Acquire());
}

TEST_F(GameEffects, ACrossDrawsAtItsOwnPosition)
{
    Kit::CrossEffect cross;
    cross.x = 30;
    cross.y = 40;
    cross.Start();
    auto canvas = Solid(100, 100, kBlack);
    {
        std::unique_ptr<Kit::Graphics> g(canvas->CreateGraphics());
        cross.Draw(g.get(), 200.0f, 200.0f);
    }
    // The fixture's cross is 8 x 8 white, centred on (30, 40).
    EXPECT_TRUE(SameColour(0xFFFFFFFFu, Pixel(*canvas, 30, 40)));
    EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 40, 40)));
    EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 30, 50)));
}

// ----- the floating gain -----

// The bounding box of the pixels of one colour in an image: {left, top, width, height}, or all -1.
std::vector<int> BoxOf(Kit::MemoryImage& image, uint32_t colour)
{
    int left = -1, top = -1, right = -1, bottom = -1;
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x)
            if (SameColour(colour, Pixel(image, x, y), 8)) {
                if (left < 0 || x < left) left = x;
                if (top < 0) top = y;
                right = std::max(right, x);
                bottom = y;
            }
    if (left < 0) return {-1, -1, -1, -1};
    return {left, top, right - left + 1, bottom - top + 1};
}

TEST_F(GameEffects, AGainRendersItsTextAndThenTheIconOfItsKind)
{
    Kit::FloatingUpResEffect gain;
    gain.font = &font;
    gain.SetAmount(5, 2);
    EXPECT_EQ(L"+5", gain.text);
    EXPECT_EQ(Kit::FloatingUpResEffect::GetResourceIcon(2), gain.icon);
    EXPECT_EQ(gain.rendered.Get(), gain.mImage);
    // (The font also sees the text while it is measured: the draw is the last run it saw.)
    ASSERT_FALSE(drawn.empty());
    const size_t runs = drawn.size();
    EXPECT_EQ(L"+5", drawn.back().text);
    // "+5" is 12 wide, the gold icon 6: both centred in 150, the icon right after the text.
    EXPECT_EQ(66, drawn.back().x);
    const auto gold = BoxOf(*gain.rendered, 0xFFFFFF00u);
    EXPECT_EQ((std::vector<int>{78, gold[1], 6, 6}), gold);
    EXPECT_EQ((std::vector<int>{-1, -1, -1, -1}), BoxOf(*gain.rendered, 0xFFFF0000u)) << "no food icon";

    // The same amount and kind again: nothing rendered anew.
    gain.SetAmount(5, 2);
    EXPECT_EQ(runs, drawn.size());
    EXPECT_EQ(gain.rendered.Get(), gain.mImage);

    // Another kind: the text alone.
    gain.SetAmount(7, -1);
    ASSERT_GT(drawn.size(), runs);
    EXPECT_EQ(L"+7", drawn.back().text);
    EXPECT_EQ(69, drawn.back().x);
    EXPECT_EQ(nullptr, gain.icon);
    EXPECT_EQ((std::vector<int>{-1, -1, -1, -1}), BoxOf(*gain.rendered, 0xFFFFFF00u)) << "the old icon is gone";

    // Kinds 0, 1 and 3 each have their icon.
    const struct
    {
        int32_t kind;
        uint32_t colour;
    } kinds[] = {{0, 0xFFFF0000u}, {1, 0xFF00FF00u}, {3, 0xFF0000FFu}};
    for (const auto& k : kinds) {
        gain.SetAmount(10, k.kind);
        EXPECT_EQ(81, BoxOf(*gain.rendered, k.colour)[0]) << k.kind; // "+10" 18 wide, at 63
    }
}

TEST_F(GameEffects, AnAmountOfZeroChangesNothing)
{
    Kit::FloatingUpResEffect gain;
    gain.font = &font;
    gain.SetAmount(7, 1);
    const size_t runs = drawn.size();
    gain.Start();
    for (int i = 0; i < 200; ++i)
        gain.Update(10);
    ASSERT_FALSE(gain.mRunning);
    gain.SetAmount(0, 1);
    gain.SetAmount(-3, 2);
    EXPECT_EQ(L"+7", gain.text);
    EXPECT_EQ(runs, drawn.size());
    gain.Start();
    EXPECT_TRUE(gain.mRunning) << "the previous text plays again";

    Kit::FloatingUpResEffect fresh;
    fresh.font = &font;
    fresh.SetAmount(0, 1);
    fresh.Start();
    EXPECT_FALSE(fresh.mRunning) << "nothing rendered yet: nothing starts";
    EXPECT_FALSE(fresh.mVisible);
}

TEST_F(GameEffects, AGainPopsFadesInRisesFadesOutAndStopsAt1500Ms)
{
    Kit::FloatingUpResEffect gain;
    gain.font = &font;
    gain.startX = 40.0f;
    gain.startY = 90.0f;
    gain.SetAmount(3, 0);
    gain.Start();
    EXPECT_TRUE(gain.mVisible);
    EXPECT_EQ(40.0f, gain.mPosition.x);
    EXPECT_EQ(90.0f, gain.mPosition.y);
    EXPECT_FLOAT_EQ(0.1f, gain.mScaleX);
    EXPECT_EQ(0.0f, gain.mAlpha);
    int ms = 0;
    auto run = [&](int until) {
        while (ms < until) {
            gain.Update(10);
            ms += 10;
        }
    };
    run(100);
    EXPECT_GT(gain.mScaleX, 0.1f);
    EXPECT_NEAR(gain.mAlpha, 127.5f, 8.0f) << "eased out: half faded in after a third of 300 ms";
    EXPECT_NEAR(gain.mOffset.y, -160.0f * 100.0f / 1500.0f, 2.0f) << "rising evenly";
    run(320);
    EXPECT_EQ(255.0f, gain.mAlpha) << "faded in within 300 ms";
    EXPECT_LT(gain.mOffset.y, 0.0f);
    run(380);
    // The pop bounces out: at half its time it is three quarters of the way (0.77 of 0.9).
    EXPECT_NEAR(gain.mScaleX, 0.1f + 0.9f * 0.766f, 0.03f);
    run(760);
    EXPECT_EQ(1.0f, gain.mScaleX) << "full size at 750 ms";
    EXPECT_NEAR(gain.mOffset.y, -160.0f * 760.0f / 1500.0f, 2.0f) << "rising evenly";
    EXPECT_EQ(255.0f, gain.mAlpha);
    run(1000);
    EXPECT_LT(gain.mAlpha, 255.0f) << "fading out after 750 ms";
    EXPECT_GT(gain.mAlpha, 230.0f) << "eased in: slowly at first";
    // The fade-out takes a second (eased in and out), so the rise ends it before it is through:
    // about half faded half a second in (it starts a step after the pop), still faintly there at
    // the end.
    run(1250);
    EXPECT_GT(gain.mAlpha, 100.0f);
    EXPECT_LT(gain.mAlpha, 170.0f);
    run(1490);
    EXPECT_GT(gain.mAlpha, 0.0f);
    EXPECT_TRUE(gain.mRunning);
    run(1520);
    EXPECT_FALSE(gain.mRunning);
    EXPECT_FALSE(gain.mVisible);
    EXPECT_EQ(-160.0f, gain.mOffset.y);
    EXPECT_EQ(nullptr, gain.icon);
}

TEST_F(GameEffects, SetFontChangesTheFontOfTheNextRender)
{
    Kit::FloatingUpResEffect gain;
    EXPECT_EQ(LookupFont("FONT_INGAME_FLY_13"), gain.font);
    gain.SetFont("FONT_MG_FLY_21");
    EXPECT_EQ(LookupFont("FONT_MG_FLY_21"), gain.font);
    EXPECT_NE(LookupFont("FONT_INGAME_FLY_13"), gain.font);
    gain.SetFont("FONT_NOT_LOADED");
    EXPECT_EQ(LookupFont("FONT_MG_FLY_21"), gain.font) << "an unknown font keeps the current one";
    gain.font = &font;
    gain.SetAmount(4, -1);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(L"+4", drawn.back().text);
}

} // namespace
