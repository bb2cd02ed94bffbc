// The hover tip: where it is placed against a point or an area, the fades and the four seconds,
// requests that cut a show short, and what it renders.
#include "RecordingFont.h"
#include "game/BoardTestSupport.h"
#include "game/DrawTestSupport.h"

#include "game/interface/Tooltip.h"

#include "duzeze/appframework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
// Steps a Kit::Tooltip by hand and reads its public fields, with no board running. ShowAt or
// ShowAtRect stores the text and a target place, SetState decides whether the tip may fade in at
// once or must first fade out, Update moves the alpha and the timers, and Draw puts the rendered
// image on a screen. The recording font writes its text runs to a shared list, which the layout
// tests read back. Its glyphs are 6 wide, and the box adds 40 to the text in both directions; the
// expected numbers are built from that.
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
        // The state is tested before the first step, so a tip already there gives 0 and is not
        // moved. Successive calls carry on from where the last one stopped, so the results are
        // lengths of single phases.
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
    // At y 10 a box more than 40 high has no room above the point, so it goes 16 below it: 10 + 16
    // = 26. Across, it is centred: 500 - 70 / 2 = 465.
    tip.ShowAt(500, 10, 0, L"Hello");
    EXPECT_EQ(500 - (w >> 1), tip.targetX);
    EXPECT_EQ(26, tip.targetY);
    EXPECT_EQ(Kit::TooltipFadingIn, tip.state);
    EXPECT_EQ(tip.targetX, tip.drawnX);

    Kit::Tooltip other;
    other.font = tip.font;
    // Centred, the box would span 965 to 1035, so its left edge is pulled back to 1024 - 70 = 954.
    // There is room above, hence the bottom edge 16 over the point.
    other.ShowAt(1000, 400, 0, L"Hello");
    EXPECT_EQ(1024 - w, other.targetX);
    EXPECT_EQ(400 - h - 16, other.targetY);
    // 10 - 35 is -25, which is raised to 0. The target changes at once, although the tip is
    // already showing something else.
    other.ShowAt(10, 760, 0, L"Hello");
    EXPECT_EQ(0, other.targetX);
}

TEST_F(Tooltip, AnAreaNearTheTopPutsTheBoxBelowIt)
{
    int32_t w = 0, h = 0;
    tip.text = L"Hi";
    tip.MeasureBox(w, h);
    // The box is centred on the area's left edge, not on its middle: "Hi" is 12 + 40 = 52 wide, so
    // it starts at 300 - 26 = 274. Its top touches the area's lower edge, 20 + 30 = 50, without
    // the gap of 16 that a point gets.
    tip.ShowAtRect(Kit::Rect(300, 20, 50, 30), 1, L"Hi");
    EXPECT_EQ(300 - (w >> 1), tip.targetX);
    EXPECT_EQ(50, tip.targetY);
    EXPECT_EQ(1, tip.kind);
    tip.ShowAtRect(Kit::Rect(300, 760, 50, 30), 0, L"Hi");
    EXPECT_EQ(760 - 30 - h, tip.targetY);
    // Below a tall area the box may reach past the screen's bottom: there is no clamp there.
    Kit::Tooltip low;
    low.font = tip.font;
    low.ShowAtRect(Kit::Rect(300, 20, 50, 740), 0, L"Hi");
    EXPECT_EQ(760, low.targetY);
    EXPECT_GT(low.targetY + h, 768);
}

TEST_F(Tooltip, WithoutAFontTheBoxIsEmpty)
{
    Kit::Tooltip bare;
    int32_t w = -1, h = -1;
    bare.text = L"text";
    bare.MeasureBox(w, h);
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    // With a size of 0 x 0 the placing rule still runs: nothing is taken off for half the width,
    // and 100 - 0 - 16 gives 84. An image is made all the same.
    bare.ShowAt(100, 100, 0, L"text");
    EXPECT_EQ(100, bare.targetX);
    EXPECT_EQ(84, bare.targetY);
    // The rendered image is fully transparent.
    ASSERT_TRUE(bare.image);
    for (int y = 0; y < bare.image->mHeight; y += 7)
        for (int x = 0; x < bare.image->mWidth; x += 7)
            ASSERT_EQ(0, drawtest::Alpha(drawtest::Pixel(*bare.image, x, y))) << x << ", " << y;
}

TEST_F(Tooltip, EveryRowOfTheStateTable)
{
    // How the tip is prepared before the request: None leaves it as constructed, and Other forces
    // a state that the tip does not reach by itself.
    enum Start
    {
        None,
        Hidden,
        FadingIn,
        FadingOut,
        Shown,
        Other
    };
    struct Case
    {
        int32_t request;
        Start start;
        int32_t state;
        int32_t pending;
    };
    // A request for 2 on a visible tip gives state 3 and waits as pending 2, while on a hidden one
    // it starts directly with 4 pending. The Other rows show that 2 leaves an unknown state and
    // its pending request alone, whereas 3 forces both to 1. Requests 5 and 0 keep the state and
    // are merely stored as pending.
    const Case cases[] = {
        {2, None, 2, 4},   {2, Hidden, 2, 4},   {2, FadingIn, 3, 2},  {2, FadingOut, 3, 2}, {2, Shown, 3, 2},
        {2, Other, 7, 9},  {3, FadingIn, 3, 1}, {3, FadingOut, 3, 1}, {3, Shown, 3, 1},     {3, None, 1, 1},
        {3, Hidden, 1, 1}, {3, Other, 1, 1},    {5, Shown, 4, 5},     {0, FadingIn, 2, 0},
    };
    for (const Case& c : cases) {
        auto t = std::make_unique<Kit::Tooltip>();
        t->font = &font;
        switch (c.start) {
        case None:
            break;
        case Hidden:
            t->Hide();
            break;
        case FadingIn:
            t->ShowAt(200, 200, 0, L"a");
            break;
        case FadingOut:
        case Shown:
            t->ShowAt(200, 200, 0, L"a");
            // 1200 ms takes the tip through the fade-in of about 100 ms and well into the shown
            // phase, but not to its end at 4000 ms. The display time is then above 0, so the check
            // that SetState clears it means something.
            for (int ms = 0; ms < 1200; ms += 10)
                t->Update(10);
            if (c.start == FadingOut) t->Hide();
            break;
        case Other:
            t->state = 7;
            t->pendingRequest = 9;
            break;
        }
        const int32_t before = t->state;
        if (c.start == Shown) {
            ASSERT_GT(t->displayTime, 0.0f);
        }
        t->SetState(c.request);
        EXPECT_EQ(c.state, t->state) << c.request << " from " << before;
        EXPECT_EQ(c.pending, t->pendingRequest) << c.request << " from " << before;
        EXPECT_EQ(0.0f, t->displayTime) << c.request << " from " << before;
    }
}

// Counts its renders.
class CountedTip : public Kit::Tooltip
{
public:
    // Render is virtual, so the calls that ShowAt and Update make on their own are counted along
    // with direct ones.
    void Render() override
    {
        ++renders;
        Kit::Tooltip::Render();
    }
    int renders = 0;
};

TEST_F(Tooltip, AShowWhileShownRendersTheNewTextWhenTheOldHasFadedOut)
{
    CountedTip counted;
    counted.font = &font;
    counted.ShowAt(200, 200, 0, L"One");
    EXPECT_EQ(1, counted.renders);
    for (int ms = 0; ms < 200; ms += 10)
        counted.Update(10);
    ASSERT_EQ(Kit::TooltipShown, counted.state);
    const int32_t oldX = counted.drawnX, oldY = counted.drawnY;
    counted.ShowAt(600, 300, 0, L"Two");
    EXPECT_EQ(1, counted.renders) << "the old image fades out first";
    EXPECT_EQ(oldX, counted.drawnX);
    EXPECT_EQ(oldY, counted.drawnY);
    int ms = 0;
    // The limit of 300 ms keeps a tip that never fades in from hanging the test; the range checks
    // after the loop then fail instead.
    while (counted.state != Kit::TooltipFadingIn && ms < 300) {
        counted.Update(10);
        ms += 10;
    }
    EXPECT_GE(ms, 100);
    EXPECT_LE(ms, 120);
    EXPECT_EQ(2, counted.renders);
    drawn.clear();
    counted.Render();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(L"Two", drawn.back().text);
    // Hides the fixture's own tip, so the last checks read the counted one.
    auto& tip = counted;
    EXPECT_EQ(tip.targetX, tip.drawnX);
    EXPECT_EQ(tip.targetY, tip.drawnY);
    EXPECT_NE(oldX, tip.drawnX);
}

TEST_F(Tooltip, TheBoxFramesTheCentredLinesAndEachKindHasItsBox)
{
    // A real line break and a written one give the same two lines.
    int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0, one = 0, oneH = 0;
    tip.ShowAt(200, 200, 0, L"ab\\nlonger");
    tip.MeasureText(w1, h1);
    Kit::Tooltip real;
    real.font = &font;
    real.ShowAt(200, 200, 0, L"ab\nlonger");
    EXPECT_EQ(tip.text, real.text);
    real.MeasureText(w2, h2);
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(h1, h2);
    // Assigned directly, without ShowAt: MeasureText works from the text field as it stands.
    real.text = L"ab";
    real.MeasureText(one, oneH);
    EXPECT_GT(h2, oneH);

    // Widest line + 40 by wrapped height + 40.
    int32_t boxW = 0, boxH = 0;
    tip.MeasureBox(boxW, boxH);
    EXPECT_EQ(6 * 6, w1);
    EXPECT_EQ(w1 + 40, boxW);
    EXPECT_EQ(h1 + 40, boxH);

    // The first baseline at (20, 31), each line centred within the widest.
    // (The measure runs the text through the font too: the last two runs are the drawn lines.)
    drawn.clear();
    // "ab" is 12 wide and "longer" 36, so the first line is indented by (36 - 12) / 2 = 12 to x 32
    // and the widest line starts at the margin of 20.
    tip.Render();
    ASSERT_GE(drawn.size(), 2u);
    const interfacetest::DrawnText first = drawn[drawn.size() - 2], second = drawn.back();
    EXPECT_EQ(L"ab", first.text);
    EXPECT_EQ(20 + (36 - 12) / 2, first.x);
    EXPECT_EQ(31, first.y);
    EXPECT_EQ(L"longer", second.text);
    EXPECT_EQ(20, second.x);
    EXPECT_GT(second.y, 31);

    // Kind 0 the plain box, kind 1 the red one, another kind no box.
    auto plain = drawtest::Solid(9, 9, 0xFF336699);
    auto red = drawtest::Solid(9, 9, 0xFFCC2020);
    // The tip is lent plain pointers; the local owners must live until the last Render here.
    tip.backgroundImage = plain.get();
    tip.redBackgroundImage = red.get();
    struct Case
    {
        int32_t kind;
        uint32_t corner;
    };
    // The order matters: kind 2 follows the red box, so an empty corner also proves that Render
    // clears what the image held before.
    for (const Case& c : {Case{0, 0xFF336699}, Case{1, 0xFFCC2020}, Case{2, 0}}) {
        tip.kind = c.kind;
        tip.Render();
        const uint32_t p = drawtest::Pixel(*tip.image, 2, 2);
        if (c.corner)
            EXPECT_TRUE(drawtest::SameColour(c.corner, p)) << c.kind;
        else
            EXPECT_EQ(0, drawtest::Alpha(p)) << c.kind;
    }
}

// The rendered box shows at the drawn place with the tip's alpha; a faded-out tip shows nothing.
TEST_F(Tooltip, TheBoxShowsAtItsPlaceAndNothingShowsWhenFadedOut)
{
    tip.ShowAt(200, 200, 0, L"Hello");
    StepsUntil(Kit::TooltipShown);
    tip.Render();
    const int x = tip.drawnX + 20, y = tip.drawnY + 20; // inside the box
    // The alpha is set by hand while the state stays shown, so the outcome rests on the alpha
    // alone.
    for (float alpha : {255.0f, 0.0f}) {
        auto screen = drawtest::Solid(1024, 768, 0xFF102030u);
        Kit::Graphics g(screen.get());
        tip.alpha = alpha;
        tip.Draw(&g);
        if (alpha > 0.0f) {
            EXPECT_FALSE(drawtest::SameColour(0xFF102030u, drawtest::Pixel(*screen, x, y))) << "the box shows";
        } else {
            // Searches the whole 400 x 300 area the image could cover, every seventh pixel,
            // leaving out points beyond the screen.
            for (int py = tip.drawnY; py < tip.drawnY + 300; py += 7)
                for (int px = tip.drawnX; px < tip.drawnX + 400; px += 7) {
                    if (px >= 0 && py >= 0 && px < 1024 && py < 768) {
                        ASSERT_TRUE(drawtest::SameColour(0xFF102030u, drawtest::Pixel(*screen, px, py)))
                            << px << "," << py;
                    }
                }
        }
    }
}

// The box is rendered into a 400 x 300 image: a box wider or taller than that is cut at the
// image's right and lower edges on the screen.
TEST_F(Tooltip, ABoxLargerThanItsImageIsCutAtFourHundredByThreeHundred)
{
    auto box = drawtest::Solid(9, 9, 0xFF336699);
    tip.backgroundImage = box.get();
    // A first line of 80 characters (a box 520 wide) over 35 more lines (a box over 300 high).
    std::wstring text(80, L'w');
    for (int line = 0; line < 35; ++line)
        text += L"\nx";
    tip.ShowAt(300, 420, 0, text);
    int32_t w = 0, h = 0;
    tip.MeasureBox(w, h);
    ASSERT_GT(w, 460);
    ASSERT_GT(h, 340);
    StepsUntil(Kit::TooltipShown);
    auto screen = drawtest::Solid(1024, 768, 0xFF102030u);
    Kit::Graphics g(screen.get());
    tip.Draw(&g);
    const int x0 = tip.drawnX, y0 = tip.drawnY;
    ASSERT_GE(x0, 0);
    ASSERT_GE(y0, 0);
    ASSERT_LE(x0 + w, 1024);
    ASSERT_LE(y0 + h, 768);
    // Offsets from the box's corner. The pairs 395/405 and 295/305 lie on either side of the
    // image's limits, and w - 10 and h - 10 are inside the measured box but past the image, so the
    // bare screen must show there.
    const struct
    {
        int dx, dy;
        bool box;
    } cases[] = {{10, 10, true},   {395, 10, true},  {405, 10, false}, {w - 10, 10, false},
                 {10, 295, true},  {10, 305, false}, {10, h - 10, false}, {395, 295, true}};
    for (const auto& c : cases) {
        const uint32_t p = drawtest::Pixel(*screen, x0 + c.dx, y0 + c.dy);
        if (c.box)
            EXPECT_TRUE(drawtest::SameColour(0xFF336699u, p)) << c.dx << "," << c.dy;
        else
            EXPECT_TRUE(drawtest::SameColour(0xFF102030u, p)) << c.dx << "," << c.dy;
    }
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
    // Only the request and the target are new; the old box stays at its drawn place until it has
    // gone.
    tip.ShowAt(600, 300, 0, L"Second text");
    EXPECT_EQ(Kit::TooltipFadingOut, tip.state);
    EXPECT_EQ(oldX, tip.drawnX);
    // A second request during the fade-out replaces the first, so "Second text" is never faded in:
    // the box that appears is 70 wide and starts at 700 - 35 = 665.
    tip.ShowAt(700, 300, 0, L"Third");
    EXPECT_EQ(StepsUntil(Kit::TooltipFadingIn, 200) >= 0, true);
    EXPECT_EQ(L"Third", tip.text);
    EXPECT_EQ(tip.targetX, tip.drawnX);
    EXPECT_EQ(700 - ((5 * 6 + 40) >> 1), tip.drawnX);
}

TEST_F(Tooltip, HideFadesOutFromTheAlphaReached)
{
    // A tip that was never shown has nothing to fade and is hidden at once.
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
    // From the alpha reached down to 0 in 100 ms (10 of them already stepped).
    const int rest = StepsUntil(Kit::TooltipHidden, 200);
    EXPECT_GE(rest, 90 - 10);
    EXPECT_LE(rest, 110);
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
    // Changing the field does not render, so the image still holds the two-line box when its
    // corner is read below.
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
