#include "tavro/effects/Blink.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct RangeCase
{
    float minimum, maximum;
    float centre, amplitude;
};

TEST(Blink, RangeKeepsThePulseWithinAByte)
{
    const RangeCase cases[] = {
        {100, 250, 175, 75}, // fits: runs 100..250
        {200, 300, 250, 5},  // 50 cut to 255 - 250: runs 245..255
        {-50, 50, 0, 0},     // 50 cut to the centre: flat at 0
        {0, 160, 80, 80},    // the default range
    };
    for (const RangeCase& c : cases) {
        Kit::Blink b;
        b.SetRange(c.minimum, c.maximum);
        EXPECT_FLOAT_EQ(c.centre, b.centre) << c.minimum << ".." << c.maximum;
        EXPECT_FLOAT_EQ(c.amplitude, b.amplitude) << c.minimum << ".." << c.maximum;
        EXPECT_FLOAT_EQ(c.minimum, b.minimum);
        EXPECT_FLOAT_EQ(c.maximum, b.maximum);
    }
}

TEST(Blink, PulseFollowsTheCosineAndCountsCycles)
{
    Kit::Blink b;
    EXPECT_EQ(0, b.value);
    EXPECT_FLOAT_EQ(kPi, b.phase);
    EXPECT_FLOAT_EQ(1.5f * kPi, b.speed);

    // A second at 1.5 pi per second: phase 2.5 pi, cos 0, value = centre; 0.75 of a cycle.
    b.Update(1000, true);
    EXPECT_EQ(80, b.value);
    EXPECT_EQ(0, b.cycles);
    // Phase 4 pi: the top of the pulse, one and a half cycles.
    b.Update(1000, true);
    EXPECT_EQ(160, b.value);
    EXPECT_EQ(1, b.cycles);

    // Ten short steps reach the same place as one long one.
    Kit::Blink a, c;
    a.Update(1000, true);
    for (int i = 0; i < 10; ++i)
        c.Update(100, true);
    EXPECT_EQ(a.value, c.value);
    EXPECT_EQ(a.cycles, c.cycles);
    EXPECT_NEAR(a.phase, c.phase, 1e-5);

    // A range of 200..300 pulses between 245 and 255 only.
    Kit::Blink r;
    r.SetRange(200, 300);
    int lowest = 1000, highest = -1;
    for (int i = 0; i < 300; ++i) {
        r.Update(10, true);
        lowest = std::min(lowest, r.value);
        highest = std::max(highest, r.value);
    }
    EXPECT_EQ(245, lowest);
    EXPECT_EQ(255, highest);
}

TEST(Blink, InactiveFadesByTheThresholdThenRestsAtTheBottom)
{
    Kit::Blink b;
    b.Update(1000, true);
    b.Update(1000, true);
    ASSERT_EQ(160, b.value);
    for (int expected = 159; expected >= 1; --expected) {
        b.Update(10, false);
        ASSERT_EQ(expected, b.value);
        ASSERT_FLOAT_EQ(4.0f * kPi, b.phase); // the phase stands still while fading
    }
    b.Update(10, false);
    EXPECT_EQ(0, b.value);
    EXPECT_FLOAT_EQ(kPi, b.phase);
    b.Update(10, false);
    EXPECT_EQ(0, b.value);

    // A larger threshold fades faster.
    Kit::Blink t;
    t.threshold = 50;
    t.value = 160;
    t.Update(10, false);
    EXPECT_EQ(110, t.value);
}

TEST(Blink, VisibleOnlyAboveTheThreshold)
{
    const struct
    {
        int value;
        bool visible;
    } cases[] = {{0, false}, {1, false}, {2, true}, {255, true}};
    for (auto c : cases) {
        Kit::Blink b;
        b.value = c.value;
        EXPECT_EQ(c.visible, b.IsVisible()) << c.value;
    }
}

TEST(Blink, ResetPhaseStartsAgainAtTheBottom)
{
    Kit::Blink b;
    b.Update(3000, true);
    ASSERT_GT(b.cycles, 0);
    b.ResetPhase();
    EXPECT_EQ(0, b.cycles);
    EXPECT_FLOAT_EQ(kPi, b.phase);
    b.Update(0, true);
    EXPECT_EQ(0, b.value);
}

TEST(Blink, DrawingSetsWhiteAtTheValueAndRestores)
{
    Kit::MemoryImage dest;
    dest.CreateBlank(4, 4);
    Kit::Graphics g(&dest);
    const Kit::Color before(10, 20, 30, 40);
    for (bool additive : {true, false}) {
        g.SetColor(before);
        g.SetDrawMode(Kit::DRAWMODE_NORMAL);
        Kit::Blink b;
        b.additive = additive;
        b.value = 120;
        b.BeginDraw(&g);
        EXPECT_EQ(255, g.GetColor().mRed);
        EXPECT_EQ(255, g.GetColor().mGreen);
        EXPECT_EQ(255, g.GetColor().mBlue);
        EXPECT_EQ(120, g.GetColorAlpha());
        EXPECT_EQ(additive ? Kit::DRAWMODE_ADDITIVE : Kit::DRAWMODE_NORMAL, g.GetDrawMode());
        // A draw mode changed in between is kept when the blink does not add.
        g.SetDrawMode(Kit::DRAWMODE_ADDITIVE);
        b.EndDraw(&g);
        EXPECT_EQ(before.ToInt(), g.GetColor().ToInt());
        EXPECT_EQ(additive ? Kit::DRAWMODE_NORMAL : Kit::DRAWMODE_ADDITIVE, g.GetDrawMode());
    }
}

} // namespace
