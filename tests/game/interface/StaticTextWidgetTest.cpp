// The small widgets: a fixed text placed by its justification, and the dialog backdrop.
#include "RecordingFont.h"
#include "game/BoardTestSupport.h"
#include "game/DrawTestSupport.h"

#include "game/BlackWidget.h"
#include "game/interface/StaticTextWidget.h"

#include "duzeze/appframework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace boardtest;
using interfacetest::DrawnText;
using interfacetest::RecordingFont;

using SmallWidgets = BoardFixture;

// One widget is drawn under three justifications, and only x may change: y stays at 10 in each
// case. The bounds are 101 wide, so the centre is 101 / 2 = 50, and -25 / 2 truncates to -12,
// giving 38. Right-aligned text starts at 101 - 25 = 76.
TEST_F(SmallWidgets, TheTextIsPlacedByItsJustification)
{
    std::vector<DrawnText> drawn;
    RecordingFont font(&drawn);
    Kit::StaticTextWidget widget(&font, L"abcd");
    EXPECT_FALSE(widget.mMouseVisible);
    EXPECT_EQ(-1, widget.justification);
    widget.SetBounds(0, 0, 101, 20);
    struct Case
    {
        int32_t justification;
        int32_t x; // the text is 24 pixels wide
    };
    // Centred: x + (-1 - 24) / 2 with x = 50; right: x + (-1 - 24) with x = 101.
    for (const Case& c : {Case{-1, 0}, Case{0, 50 - 12}, Case{1, 101 - 25}}) {
        // The log outlives each pass; without clearing it, the second case would find two entries
        // and drawn[0] would still be the first case's text.
        drawn.clear();
        widget.justification = c.justification;
        Kit::Graphics g(nullptr);
        widget.OnDraw(&g);
        ASSERT_EQ(1u, drawn.size()) << c.justification;
        EXPECT_EQ(c.x, drawn[0].x) << c.justification;
        EXPECT_EQ(10, drawn[0].y) << c.justification;
        EXPECT_EQ(Kit::Color(0, 0, 0, 255), drawn[0].color);
    }
}

TEST_F(SmallWidgets, AnUnknownJustificationDrawsNothingAndKeepsTheContext)
{
    std::vector<DrawnText> drawn;
    // Both fonts write to one log, so a text drawn with either of them would show up in it.
    RecordingFont font(&drawn), other(&drawn);
    Kit::StaticTextWidget widget(&font, L"abcd");
    widget.justification = 5;
    Kit::Graphics g(nullptr);
    // A font and colour the widget does not use itself, so that a context left changed by OnDraw
    // is noticed.
    g.SetFont(&other);
    g.SetColor(Kit::Color(1, 2, 3, 4));
    widget.OnDraw(&g);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(&other, g.GetFont());
    EXPECT_EQ(Kit::Color(1, 2, 3, 4), g.GetColor());
    // A drawn text restores the context too.
    widget.justification = -1;
    widget.OnDraw(&g);
    EXPECT_EQ(&other, g.GetFont());
    EXPECT_EQ(Kit::Color(1, 2, 3, 4), g.GetColor());
}

TEST_F(SmallWidgets, MarkupColoursTheRestOfTheText)
{
    std::vector<DrawnText> drawn;
    RecordingFont font(&drawn);
    Kit::StaticTextWidget widget(&font, L"ab^ff0000^cd");
    widget.color = Kit::Color(0, 0, 255, 255);
    Kit::Graphics g(nullptr);
    widget.OnDraw(&g);
    // The colour code splits the text into two runs and is not drawn itself. The first run has the
    // widget's own colour, the second the code's: ff0000 gives red 255 with full alpha.
    ASSERT_EQ(2u, drawn.size());
    EXPECT_EQ(Kit::Color(0, 0, 255, 255), drawn[0].color);
    EXPECT_EQ(L"cd", drawn[1].text);
    EXPECT_EQ(Kit::Color(255, 0, 0, 255), drawn[1].color);
}

TEST_F(SmallWidgets, MoveByShiftsTheWidget)
{
    std::vector<DrawnText> drawn;
    RecordingFont font(&drawn);
    Kit::StaticTextWidget widget(&font, L"x");
    widget.SetBounds(10, 10, 30, 12);
    widget.MoveBy(-3, 2);
    EXPECT_EQ(7, widget.mX);
    EXPECT_EQ(12, widget.mY);
    EXPECT_EQ(30, widget.mWidth);
}

TEST_F(SmallWidgets, TheBackdropDarkensTheWholeScreenUnclipped)
{
    Kit::BlackWidget backdrop;
    EXPECT_FALSE(backdrop.mClip);
    EXPECT_EQ(1024, backdrop.mWidth);
    EXPECT_EQ(768, backdrop.mHeight);
    auto screen = drawtest::Solid(1024, 768, 0xFFFFFFFF);
    std::unique_ptr<Kit::Graphics> g(screen->CreateGraphics());
    backdrop.OnDraw(g.get());
    // White drops to 0x7F, about half of 255, with 2 levels allowed for rounding. Opposite corners
    // are read to show that the fill reaches every edge.
    EXPECT_TRUE(drawtest::SameColour(0xFF7F7F7F, drawtest::Pixel(*screen, 0, 0), 2));
    EXPECT_TRUE(drawtest::SameColour(0xFF7F7F7F, drawtest::Pixel(*screen, 1023, 767), 2));
}

} // namespace
