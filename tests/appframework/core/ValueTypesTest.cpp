/*
 * Checks the small value types used in drawing: colours, integer and floating rectangles, points
 * and vertices. The cases settle points that could be read two ways, such as a packed colour with
 * alpha 0, a channel out of range, or rectangles that only touch. Intersection keeps a touching
 * edge as a rectangle of zero width or height, while Intersects reports no overlap there, so one
 * cannot stand in for the other.
 */
#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/DRect.h"
#include "duzeze/appframework/core/Point.h"
#include "duzeze/appframework/core/Rect.h"
#include "duzeze/appframework/core/TriVertex.h"

#include <gtest/gtest.h>

using namespace Kit;

TEST(ValueTypes, ColorFromPackedTakesZeroAlphaAsOpaque)
{
    // A plain 0xRRGGBB value has a zero top byte, which is read as alpha 255. A fully transparent
    // colour therefore needs the two-argument or four-channel form, or Zero().
    Color red(0x00FF0000);
    EXPECT_EQ(red, Color(255, 0, 0, 255));
    EXPECT_EQ(Color(int32_t(0xFFFF0000u)), red);
    EXPECT_EQ(Color(0x80102030), Color(0x10, 0x20, 0x30, 0x80));
    // The two-argument form takes the alpha as it is, 0 included, and ignores the top byte.
    EXPECT_EQ(Color(0xFF0000, 0), Color(255, 0, 0, 0));
    EXPECT_EQ(Color(int32_t(0x7F112233u), 9), Color(0x11, 0x22, 0x33, 9));
}

TEST(ValueTypes, ColorPackedFormAndDefaults)
{
    // The packed order is alpha, red, green, blue: 255, 10, 20, 30 give FF 0A 14 1E.
    EXPECT_EQ(Color(10, 20, 30).ToInt(), 0xFF0A141Eu);
    EXPECT_EQ(Color(), Color(0, 0, 0, 255));
    EXPECT_EQ(Color::Zero(), Color(0, 0, 0, 0));
    int32_t rgb[3] = {1, 2, 3};
    EXPECT_EQ(Color(rgb), Color(1, 2, 3, 255));
    EXPECT_EQ(Color::White.ToInt(), 0xFFFFFFFFu);
    EXPECT_EQ(Color::Black.ToInt(), 0xFF000000u);
    // No masking: a channel above 255 spills into the next byte.
    EXPECT_EQ(Color(0, 0, 256, 0).ToInt(), 0x00000100u);
}

TEST(ValueTypes, ColorsDifferingOnlyInAlphaAreUnequal)
{
    EXPECT_NE(Color(1, 2, 3, 4), Color(1, 2, 3, 5));
    EXPECT_FALSE(Color(1, 2, 3, 4) == Color(1, 2, 3, 5));
    EXPECT_TRUE(Color(1, 2, 3, 4) == Color(1, 2, 3, 4));
}

TEST(ValueTypes, RectIntersection)
{
    struct Case
    {
        Rect a, b, expected;
    };
    // The overlap runs from the larger start to the smaller end. In the first case x goes from 10
    // to 10, which leaves width 0; in the second it would go from 11 to 10, and a negative size
    // gives the all-zero rectangle.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}}, // touching: zero width at the edge
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},  // disjoint
        {{0, 0, 10, 10}, {0, 10, 5, 5}, {0, 10, 5, 0}}, // touching below
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},     {{2, 3, 4, 5}, {0, 0, 100, 100}, {2, 3, 4, 5}},
        {{-5, -5, 10, 10}, {0, 0, 100, 100}, {0, 0, 5, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected) << c.b.mX << "," << c.b.mY;
        EXPECT_EQ(c.b.Intersection(c.a), c.expected);
    }
}

TEST(ValueTypes, RectIntersectsIgnoresTouchingEdges)
{
    Rect r(0, 0, 10, 10);
    EXPECT_FALSE(r.Intersects(Rect(10, 0, 5, 5)));
    EXPECT_FALSE(r.Intersects(Rect(0, 10, 5, 5)));
    EXPECT_FALSE(r.Intersects(Rect(-5, 0, 5, 5)));
    EXPECT_FALSE(r.Intersects(Rect(0, -5, 5, 5)));
    // This and the next rectangle overlap by a single pixel, from 9 to 10 and from 0 to -4 + 5 =
    // 1.
    EXPECT_TRUE(r.Intersects(Rect(9, 9, 5, 5)));
    EXPECT_TRUE(r.Intersects(Rect(-4, -4, 5, 5)));
}

TEST(ValueTypes, DRectIntersectionKeepsZeroSizedOverlap)
{
    EXPECT_EQ(DRect(0, 0, 10, 10).Intersection(DRect(10, 2, 5, 5)), DRect(10, 2, 0, 5));
    EXPECT_EQ(DRect(0, 0, 10, 10).Intersection(DRect(10.5, 2, 5, 5)), DRect(0, 0, 0, 0));
    // y runs from 2.5 to the smaller end, 10 rather than 52.5, so the height is 7.5.
    EXPECT_EQ(DRect(0, 0, 10, 10).Intersection(DRect(2.5, 2.5, 5, 50)), DRect(2.5, 2.5, 5, 7.5));
}

TEST(ValueTypes, PointAndVertex)
{
    EXPECT_EQ(Point(1, 2) + Point(10, 20), Point(11, 22));
    EXPECT_EQ(Point(), Point(0, 0));
    TriVertex v(1.5f, 2.5f, 0.25f, 0.75f);
    // Colour 0 marks a vertex without one of its own; triangle drawing then uses the colour of the
    // call.
    EXPECT_EQ(v.color, 0u);
    EXPECT_EQ(v.u, 0.25f);
    Rect r;
    r.InitFromValue(Rect(1, 2, 3, 4));
    EXPECT_EQ(r, Rect(1, 2, 3, 4));
}
