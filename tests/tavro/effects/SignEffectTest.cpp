#include "tavro/effects/SignEffect.h"

#include "RecordingImage.h"

#include "duzeze/appframework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using testing_effects::DrawCall;
using testing_effects::MakeCels;
using testing_effects::RecordingImage;

TEST(SignEffect, StandsOnTheDrawingPoint)
{
    const struct
    {
        int celHeight, rows;
        float positionY;
    } cases[] = {{60, 1, -30}, {60, 3, -30}, {7, 1, -3}, {1, 1, 0}};
    for (auto c : cases) {
        Kit::Image image = MakeCels(10, c.celHeight, 1, c.rows);
        Kit::SignEffect s(5.0f);
        EXPECT_FLOAT_EQ(0.0f, s.mPosition.y);
        s.SetImage(&image);
        EXPECT_FLOAT_EQ(c.positionY, s.mPosition.y) << c.celHeight;
    }
    // No image: the position stays.
    Kit::SignEffect s(5.0f);
    s.mPosition.y = 4.0f;
    s.SetImage(nullptr);
    EXPECT_FLOAT_EQ(4.0f, s.mPosition.y);
}

// Offset y after each update from a start, for the first 150 updates of 10 ms.
std::vector<float> Swing(Kit::SignEffect& s, int updates)
{
    std::vector<float> y;
    for (int i = 0; i < updates; ++i) {
        s.Update(10);
        y.push_back(s.mOffset.y);
    }
    return y;
}

TEST(SignEffect, SwingsBetweenPlusAndMinusTheAmplitude)
{
    Kit::SignEffect s(5.0f);
    s.Start();
    EXPECT_TRUE(s.mVisible && s.mRunning);
    EXPECT_FLOAT_EQ(5.0f, s.mOffset.y);
    const std::vector<float> y = Swing(s, 150);
    // Down over 700 ms, sine in and out: the midpoint at 350 ms, the bottom at 700 ms (update 70),
    // held in 71, completed in 72; the swing up starts in update 73 and is halfway in 107.
    const struct
    {
        int update;
        float offset;
    } table[] = {{1, 5.0f + (-10.0f) * (1 - std::cos(float(M_PI) * 10 / 700)) / 2},
                 {35, 0.0f},
                 {70, -5.0f},
                 {71, -5.0f},
                 {72, -5.0f},
                 {73, -5.0f + 10.0f * (1 - std::cos(float(M_PI) * 10 / 700)) / 2},
                 {107, 0.0f},
                 {142, 5.0f},
                 {144, 5.0f}};
    for (auto t : table)
        EXPECT_NEAR(t.offset, y[size_t(t.update - 1)], 1e-4) << "update " << t.update;
    for (float v : y) {
        EXPECT_LE(v, 5.0f + 1e-5f);
        EXPECT_GE(v, -5.0f - 1e-5f);
    }
}

TEST(SignEffect, StopThenStartBeginsAgainAtTheTopMovingDown)
{
    Kit::SignEffect s(5.0f);
    s.Start();
    Swing(s, 100); // on the way up
    s.Stop();
    EXPECT_FALSE(s.mVisible || s.mRunning);
    EXPECT_EQ(0u, s.mTweener.GetTweenCount());
    const float held = s.mOffset.y;
    Swing(s, 10);
    EXPECT_FLOAT_EQ(held, s.mOffset.y);
    s.Start();
    EXPECT_FLOAT_EQ(5.0f, s.mOffset.y);
    EXPECT_EQ(1u, s.mTweener.GetTweenCount());
    const std::vector<float> y = Swing(s, 70);
    EXPECT_LT(y[0], 5.0f);
    EXPECT_NEAR(0.0f, y[34], 1e-4);
    EXPECT_NEAR(-5.0f, y[69], 1e-4);
}

TEST(SignEffect, StillSignWithAmplitudeZeroKeepsRunning)
{
    Kit::SignEffect s(0.0f);
    s.Start();
    const std::vector<float> y = Swing(s, 300);
    for (float v : y)
        EXPECT_FLOAT_EQ(0.0f, v);
    EXPECT_EQ(1u, s.mTweener.GetTweenCount());
}

TEST(SignEffect, BlinkingSignIsDrawnAgainAdditively)
{
    Kit::Image image = MakeCels(10, 60, 1, 1);
    RecordingImage dest(400, 400);
    Kit::Graphics g(&dest);
    const Kit::Color before(9, 8, 7, 200);
    g.SetColor(before);
    Kit::SignEffect s(5.0f);
    s.SetImage(&image);
    s.Start();
    s.mBlinking = true;
    // The blink starts at the bottom of its pulse: invisible at first.
    s.Update(10);
    s.Draw(&g, 100, 100);
    ASSERT_EQ(1u, dest.calls.size());
    // A third of a second later the pulse is well up.
    for (int i = 0; i < 33; ++i)
        s.Update(10);
    ASSERT_TRUE(s.mBlink->IsVisible());
    dest.calls.clear();
    s.Draw(&g, 100, 100);
    ASSERT_EQ(2u, dest.calls.size());
    const DrawCall &first = dest.calls[0], &second = dest.calls[1];
    EXPECT_EQ(Kit::DRAWMODE_NORMAL, first.mode);
    EXPECT_EQ(Kit::Color(255, 255, 255, 255).ToInt(), first.color.ToInt());
    // The flash: the same place, white at the blink's value, added.
    EXPECT_EQ(Kit::DRAWMODE_ADDITIVE, second.mode);
    EXPECT_EQ(Kit::Color(255, 255, 255, s.mBlink->value).ToInt(), second.color.ToInt());
    EXPECT_EQ(first.dest, second.dest);
    EXPECT_EQ(before.ToInt(), g.GetColor().ToInt());
    EXPECT_EQ(Kit::DRAWMODE_NORMAL, g.GetDrawMode());
    EXPECT_FALSE(g.GetColorizeImages());

    // Not blinking: the blink fades and the flash stops.
    s.mBlinking = false;
    for (int i = 0; i < 300; ++i)
        s.Update(10);
    dest.calls.clear();
    s.Draw(&g, 100, 100);
    EXPECT_EQ(1u, dest.calls.size());
}

} // namespace
