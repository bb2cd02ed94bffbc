// The hover tip: where it is placed against a point or an area, the fades and the four seconds,
// requests that cut a show short, and what it renders.
#include "RecordingFont.h"
#include "game/BoardTestSupport.h"
#include "game/DrawTestSupport.h"

#include "game/interface/Tooltip.h"

#include "duzeze/appframework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace boardtest;
class Tooltip : public BoardFixture
{
protected:
    std::vector<interfacetest::DrawnText> drawn;
    interfacetest::RecordingFont font{&drawn};
    Kit::Tooltip tip;
    Tooltip()
    {
        tip.font = &font;
        tip.backgroundImage = LookupImage("IMG_II_TIPS_BG", true);
    }
    // Steps the tip by 10 ms until the state is reached; the time it took, or -1.
    int StepsUntil(int32_t state, int limitMs = 6000)
    {
        for (int ms = 0; ms <= limitMs; ms += 10) {
            if (tip.state == state) return ms;
            tip.Update(10);
        }
        return -1;
    }
};

TEST_F(Tooltip, APointNearTheTopOrTheRightEdgeKeepsTheBoxOnTheScreen)
{
    int32_t w = 0, h = 0;
    tip.text = L"Hello";
    tip.MeasureBox(w, h);
    EXPECT_EQ(5 * 6 + 40, w);
    EXPECT_GT(h, 40);
    tip.ShowAt(500, 10, 0, L"Hello");
    EXPECT_EQ(500 - (w >> 1), tip.targetX);
    EXPECT_EQ(26, tip.targetY);
    EXPECT_EQ(Kit::TooltipFadingIn, tip.state);
    EXPECT_EQ(tip.targetX, tip.drawnX);

    Kit::Tooltip other;
    other.font = tip.font;
    other.ShowAt(1000, 400, 0, L"Hello");
    EXPECT_EQ(1024 - w, other.targetX);
    EXPECT_EQ(400 - h - 16, other.targetY);
    other.ShowAt(10, 760, 0, L"Hello");
    EXPECT_EQ(0, other.targetX);
}

TEST_F(Tooltip, AnAreaNearTheTopPutsTheBoxBelowIt)
{
    int32_t w = 0, h = 0;
    tip.text = L"Hi";
    tip.MeasureBox(w, h);
    tip.ShowAtRect(Kit::Rect(300, 20, 50, 30), 1, L"Hi");
    EXPECT_EQ(300 - (w >> 1), tip.targetX);
    EXPECT_EQ(50, tip.targetY);
    EXPECT_EQ(1, tip.kind);
    tip.ShowAtRect(Kit::Rect(300, 760, 50, 30), 0, L"Hi");
    EXPECT_EQ(760 - 30 - h, tip.targetY);
}

TEST_F(Tooltip, WithoutAFontTheBoxIsEmpty)
{
    Kit::Tooltip bare;
    int32_t w = -1, h = -1;
    bare.text = L"text";
    bare.MeasureBox(w, h);
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    bare.ShowAt(100, 100, 0, L"text");
    EXPECT_EQ(100, bare.targetX);
    EXPECT_EQ(84, bare.targetY);
}

TEST_F(Tooltip, AShowFadesInStaysFourSecondsAndFadesOut)
{
    tip.ShowAt(200, 200, 0, L"Hello");
    const int fadedIn = StepsUntil(Kit::TooltipShown);
    EXPECT_GE(fadedIn, 100);
    EXPECT_LE(fadedIn, 120);
    EXPECT_EQ(255.0f, tip.alpha);
    const int shown = StepsUntil(Kit::TooltipFadingOut);
    EXPECT_GE(shown, 4000);
    EXPECT_LE(shown, 4030);
    const int fadedOut = StepsUntil(Kit::TooltipHidden);
    EXPECT_GE(fadedOut, 100);
    EXPECT_LE(fadedOut, 120);
    EXPECT_EQ(0.0f, tip.alpha);
}

TEST_F(Tooltip, ANewShowFadesTheOldBoxOutFirst)
{
    tip.ShowAt(200, 200, 0, L"One");
    StepsUntil(Kit::TooltipShown);
    const int32_t oldX = tip.drawnX;
    tip.ShowAt(600, 300, 0, L"Second text");
    EXPECT_EQ(Kit::TooltipFadingOut, tip.state);
    EXPECT_EQ(oldX, tip.drawnX);
    tip.ShowAt(700, 300, 0, L"Third");
    EXPECT_EQ(StepsUntil(Kit::TooltipFadingIn, 200) >= 0, true);
    EXPECT_EQ(L"Third", tip.text);
    EXPECT_EQ(tip.targetX, tip.drawnX);
    EXPECT_EQ(700 - ((5 * 6 + 40) >> 1), tip.drawnX);
}

TEST_F(Tooltip, HideFadesOutFromTheAlphaReached)
{
    tip.Hide();
    EXPECT_EQ(Kit::TooltipHidden, tip.state);
    EXPECT_EQ(Kit::TooltipHidden, tip.pendingRequest);
    tip.ShowAt(200, 200, 0, L"Hello");
    tip.Update(10);
    tip.Update(50);
    const float reached = tip.alpha;
    EXPECT_GT(reached, 0.0f);
    EXPECT_LT(reached, 255.0f);
    tip.Hide();
    EXPECT_EQ(Kit::TooltipFadingOut, tip.state);
    tip.Update(10);
    EXPECT_LE(tip.alpha, reached);
    EXPECT_GE(StepsUntil(Kit::TooltipHidden, 200), 0);
    EXPECT_EQ(0.0f, tip.alpha);
}

TEST_F(Tooltip, LineBreaksAndTheRenderedBox)
{
    auto box = drawtest::Solid(9, 9, 0xFF336699);
    tip.backgroundImage = box.get();
    tip.ShowAt(200, 200, 0, L"one\\ntwo");
    EXPECT_EQ(L"one\ntwo", tip.text);
    int32_t w = 0, h = 0, w1 = 0, h1 = 0;
    tip.MeasureText(w, h);
    EXPECT_EQ(18, w);
    tip.text = L"one";
    tip.MeasureText(w1, h1);
    EXPECT_GT(h, h1);
    // The box image is drawn behind the text; an empty text renders nothing.
    EXPECT_NE(0, drawtest::Alpha(drawtest::Pixel(*tip.image, 1, 1)));
    tip.text.clear();
    tip.Render();
    EXPECT_EQ(0, drawtest::Alpha(drawtest::Pixel(*tip.image, 1, 1)));
}

} // namespace
