/*
 * Drives a base effect directly and checks what comes out of its two paths. Updates of a few
 * milliseconds at a time feed the cel clock, which needs no start, and the tweener, which moves
 * only while the effect is running. Drawing needs both an image and a visible effect, so the
 * drawing tests set the image and call Start before Draw. Most of them draw into a recording image
 * and compare the rectangle, colour and kind of call it stored; the last one reads real pixels
 * instead.
 */
#include "tavro/effects/BaseEffect.h"

#include "RecordingImage.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using testing_effects::DrawCall;
using testing_effects::MakeCels;
using testing_effects::RecordingImage;

// Counts the starts that reach the virtual operation.
struct CountingEffect : Kit::BaseEffect
{
    // Counts, then forwards to the base. Without the forward the effect would stay stopped, and a
    // second EnsureRunning would count another start.
    void Start() override
    {
        ++starts;
        BaseEffect::Start();
    }
    int starts = 0;
};

TEST(BaseEffect, NewEffectIsHiddenAndStopped)
{
    Kit::BaseEffect e;
    EXPECT_FALSE(e.mVisible);
    EXPECT_FALSE(e.mRunning);
    // Opaque at natural size: an image set on a new effect needs only Start to be drawn unchanged.
    EXPECT_FLOAT_EQ(255.0f, e.mAlpha);
    EXPECT_FLOAT_EQ(1.0f, e.mScaleX);
    EXPECT_FLOAT_EQ(1.0f, e.mScaleY);
    EXPECT_EQ(nullptr, e.mImage);
}

TEST(BaseEffect, WithoutAnImageNothingIsDrawnButTheAnimationTimeRuns)
{
    RecordingImage dest(200, 200);
    Kit::Graphics g(&dest);
    for (bool visible : {false, true}) {
        Kit::BaseEffect e;
        e.mVisible = visible;
        e.mAnimated = true;
        // Draw has to cope with the null image whether or not the effect is visible.
        e.Draw(&g, 50, 50);
        EXPECT_TRUE(dest.calls.empty());
        // Stopped or not, the cel animation advances with every update.
        e.Update(10);
        e.Update(25);
        EXPECT_EQ(35, e.mAnimTime);
    }
    // Not animated: the time stands.
    Kit::BaseEffect still;
    still.Update(10);
    EXPECT_EQ(0, still.mAnimTime);
}

TEST(BaseEffect, StopThenStartContinuesTheRemainingTweens)
{
    Kit::BaseEffect e;
    // Linear, 100 units in 100 ms, so each update of 10 ms moves the offset by 10. The tween
    // writes through the address given to AddProperty, so the effect must outlive it.
    tween::TweenerParam move(100.0f, tween::LINEAR, tween::EASE_IN);
    move.AddProperty(&e.mOffset.x, 100.0f);
    e.mTweener.AddTween(move);
    // Added while stopped: it waits.
    e.Update(10);
    EXPECT_FLOAT_EQ(0.0f, e.mOffset.x);
    e.Start();
    for (int i = 0; i < 5; ++i)
        e.Update(10);
    EXPECT_FLOAT_EQ(50.0f, e.mOffset.x);
    e.Stop();
    EXPECT_FALSE(e.mVisible);
    for (int i = 0; i < 20; ++i)
        e.Update(10);
    EXPECT_FLOAT_EQ(50.0f, e.mOffset.x);
    // Stop leaves the unfinished tween in the list, which is what allows the next Start to resume
    // it.
    EXPECT_EQ(1u, e.mTweener.GetTweenCount());
    e.Start();
    EXPECT_TRUE(e.mVisible);
    e.Update(10);
    EXPECT_FLOAT_EQ(60.0f, e.mOffset.x); // on from 50, not again from 0
    // Four of these updates reach 100; the other two give the finished tween time to leave the
    // list.
    for (int i = 0; i < 6; ++i)
        e.Update(10);
    EXPECT_FLOAT_EQ(100.0f, e.mOffset.x);
    EXPECT_EQ(0u, e.mTweener.GetTweenCount());
}

TEST(BaseEffect, EnsureRunningStartsOnlyAStoppedEffect)
{
    CountingEffect e;
    e.EnsureRunning();
    EXPECT_EQ(1, e.starts);
    EXPECT_TRUE(e.mVisible && e.mRunning);
    e.EnsureRunning();
    EXPECT_EQ(1, e.starts);
    // Running but hidden counts as running.
    e.mVisible = false;
    e.EnsureRunning();
    EXPECT_EQ(1, e.starts);
    // Stop ends the running state, so the next EnsureRunning goes through Start again.
    e.Stop();
    e.EnsureRunning();
    EXPECT_EQ(2, e.starts);
}

TEST(BaseEffect, SetLastCelCountsTheWholeGrid)
{
    const struct
    {
        // The last cel is columns * rows - 1, counted from 0: a 3 x 2 grid gives 5.
        int columns, rows, cel;
    } cases[] = {{1, 1, 0}, {3, 2, 5}, {1, 4, 3}, {5, 1, 4}};
    for (auto c : cases) {
        Kit::Image image = MakeCels(4, 4, c.columns, c.rows);
        Kit::BaseEffect e;
        e.SetImage(&image);
        e.SetLastCel();
        EXPECT_EQ(c.cel, e.mCel) << c.columns << " x " << c.rows;
    }
    Kit::BaseEffect none;
    none.mCel = 7;
    // With no image there is no grid to count, so the cel keeps its value.
    none.SetLastCel();
    EXPECT_EQ(7, none.mCel);
}

TEST(BaseEffect, CelIsCentredOnThePointPlusPositionPlusOffsetAndScaled)
{
    Kit::Image image = MakeCels(8, 6, 1, 3);
    struct Case
    {
        float x, y, posX, posY, offX, offY, scaleX, scaleY;
        int cel;
    } cases[] = {
        {100, 50, 0, 0, 0, 0, 1, 1, 0},
        {100, 50, 3, -4, 1.5f, 2, 2, 0.5f, 1},
        {10.25f, 300, -7, 12, 0, -3.5f, 3, 1, 2},
    };
    for (const Case& c : cases) {
        RecordingImage dest(1024, 768);
        Kit::Graphics g(&dest);
        Kit::BaseEffect e;
        e.SetImage(&image);
        e.Start();
        e.mCel = c.cel;
        e.mPosition = FPoint(c.posX, c.posY);
        e.mOffset = FPoint(c.offX, c.offY);
        e.mScaleX = c.scaleX;
        e.mScaleY = c.scaleY;
        e.Draw(&g, c.x, c.y);
        // Stops the test here if nothing was drawn, before the first call is indexed.
        ASSERT_EQ(1u, dest.calls.size());
        const DrawCall& d = dest.calls[0];
        EXPECT_EQ(DrawCall::Stretch, d.kind);
        // The cel row c.cel of column 0, half its size scaled on either side of the point.
        EXPECT_EQ(Kit::Rect(0, 6 * c.cel, 8, 6), d.src);
        const float px = c.x + c.posX + c.offX, py = c.y + c.posY + c.offY;
        const float hw = 4 * c.scaleX, hh = 3 * c.scaleY;
        // Corner and size are each truncated toward zero on their own. Second case: the point is
        // (104.5, 48) and the half sizes 8 and 1.5, giving (96, 46, 16, 3). Third case: the left
        // edge 3.25 - 12 = -8.75 becomes -8, where rounding down would give -9.
        EXPECT_EQ(Kit::Rect(int(px - hw), int(py - hh), int(2 * hw), int(2 * hh)), d.dest);
    }
}

TEST(BaseEffect, EveryDrawIsAFreshScale)
{
    Kit::Image image = MakeCels(8, 8, 1, 1);
    RecordingImage dest(200, 200);
    Kit::Graphics g(&dest);
    Kit::BaseEffect e;
    e.SetImage(&image);
    e.Start();
    e.mScaleX = -1.0f; // a mirror
    e.Draw(&g, 50, 50);
    // The 8 x 8 cel becomes 16 x 8 around (50, 50), so its corner is at (42, 46).
    e.mScaleX = 2.0f;
    e.Draw(&g, 50, 50);
    e.Draw(&g, 50, 50);
    ASSERT_EQ(3u, dest.calls.size());
    EXPECT_EQ(DrawCall::Mirrored, dest.calls[0].kind);
    // The mirror does not carry over, nor does one draw's scale multiply into the next.
    EXPECT_EQ(Kit::Rect(42, 46, 16, 8), dest.calls[1].dest);
    EXPECT_EQ(dest.calls[1].dest, dest.calls[2].dest);
}

TEST(BaseEffect, AlphaIsClampedTruncatedAndTheStateRestored)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float alpha;
        bool drawn;
        // Ignored when nothing is drawn. Finite alphas are clamped to 0..255 and then truncated;
        // NaN and the infinities skip the draw, while an alpha of 0 still makes one.
        int colorAlpha;
    } cases[] = {{255, true, 255}, {127.9f, true, 127}, {300, true, 255}, {-20, true, 0},
                 {0.5f, true, 0},  {nan, false, 0},     {inf, false, 0},  {-inf, false, 0}};
    Kit::Image image = MakeCels(8, 8, 1, 1);
    for (auto c : cases) {
        for (bool colorizeBefore : {false, true}) {
            RecordingImage dest(200, 200);
            Kit::Graphics g(&dest);
            // Differs from the white that Draw sets, so a colour left behind would show in the
            // last check.
            const Kit::Color before(1, 2, 3, 4);
            g.SetColor(before);
            g.SetColorizeImages(colorizeBefore);
            Kit::BaseEffect e;
            e.SetImage(&image);
            e.Start();
            e.mAlpha = c.alpha;
            e.Draw(&g, 100, 100);
            ASSERT_EQ(c.drawn ? 1u : 0u, dest.calls.size()) << c.alpha;
            if (c.drawn) {
                const Kit::Color& color = dest.calls[0].color;
                EXPECT_EQ(Kit::Color(255, 255, 255, c.colorAlpha).ToInt(), color.ToInt()) << c.alpha;
                // Colourised drawing is left off after a draw, whatever it was before.
                EXPECT_FALSE(g.GetColorizeImages());
            } else {
                // A skipped draw leaves the flag as it was.
                EXPECT_EQ(colorizeBefore, g.GetColorizeImages());
            }
            EXPECT_EQ(before.ToInt(), g.GetColor().ToInt());
        }
    }
}

TEST(BaseEffect, HiddenEffectDrawsNothing)
{
    Kit::Image image = MakeCels(8, 8, 1, 1);
    RecordingImage dest(200, 200);
    Kit::Graphics g(&dest);
    Kit::BaseEffect e;
    e.SetImage(&image);
    // Hidden because it was never started; the second draw is hidden by Stop.
    e.Draw(&g, 10, 10);
    e.Start();
    e.Stop();
    e.Draw(&g, 10, 10);
    EXPECT_TRUE(dest.calls.empty());
}

// The nearest-pixel stretch draws only in plain white: an alpha past 255 reaching the blender would
// lose the whole picture, the clamped one draws it.
TEST(BaseEffect, AlphaPast255DrawsAsOpaque)
{
    Kit::MemoryImage source;
    source.CreateBlank(4, 4);
    const uint32_t s = 0xFFC86432; // opaque (200, 100, 50)
    std::fill(source.GetPixels(), source.GetPixels() + 16, s);
    source.MarkPixelsChanged();
    for (float alpha : {255.0f, 300.0f, 1e9f}) {
        Kit::MemoryImage dest;
        dest.CreateBlank(16, 16);
        std::fill(dest.GetPixels(), dest.GetPixels() + 256, 0xFF000000u);
        dest.MarkPixelsChanged();
        Kit::Graphics g(&dest);
        g.SetFastStretch(true);
        Kit::BaseEffect e;
        e.SetImage(&source);
        e.Start();
        e.mAlpha = alpha;
        // The 4 x 4 image centred on (8, 8) covers pixels 6 to 9 both ways, so (8, 8) is painted
        // and the corner pixel keeps its black.
        e.Draw(&g, 8, 8);
        // An opaque source on an opaque destination: each channel s * 255 / 256 (shifted), alpha 255.
        auto channel = [&](int shift) { return (((s >> shift) & 0xFF) * 255) >> 8; };
        // 200, 100 and 50 become 199, 99 and 49: 200 * 255 = 51000, and 51000 >> 8 = 199.
        const uint32_t expected = 0xFF000000u | (channel(16) << 16) | (channel(8) << 8) | channel(0);
        EXPECT_EQ(expected, dest.GetPixels()[8 * 16 + 8]) << alpha;
        EXPECT_EQ(0xFF000000u, dest.GetPixels()[0]) << alpha;
    }
}

} // namespace
