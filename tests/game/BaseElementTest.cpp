/*
 * Checks the placement rules of a board element: a new one is empty, cells are set column first
 * but read back row first, and the hit test is a box without its edges. The tests write the
 * element's public fields directly and share no state. The hit test compares squared distances
 * with the stored squares of the half sizes, so code that changes a half size must change its
 * square too.
 */
#include "game/BaseElement.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(BaseElement, ANewElementIsEmpty)
{
    Kit::BaseElement e;
    EXPECT_EQ("", e.kind);
    EXPECT_EQ("", e.subKind);
    EXPECT_EQ("", e.name);
    EXPECT_EQ("", e.templateType);
    EXPECT_EQ("", e.templateSubtype);
    const int32_t numbers[] = {e.cellRow,     e.cellColumn,   e.centreRow, e.centreColumn, e.drawRow,
                               e.drawColumn,  e.centerX,      e.centerY,   e.halfWidth,    e.halfHeight,
                               e.halfWidthSq, e.halfHeightSq, e.left,      e.top};
    for (int32_t n : numbers)
        EXPECT_EQ(0, n);
    // A box of no size holds nothing, not even its centre.
    EXPECT_FALSE(e.HitTest(0, 0));
}

TEST(BaseElement, CellsAreGivenColumnFirst)
{
    Kit::BaseElement e;
    e.SetCell(5, 9);
    EXPECT_EQ(9, e.cellRow);
    EXPECT_EQ(5, e.cellColumn);
    // Starts at -1 so that a call that wrote nothing would show.
    std::pair<int32_t, int32_t> draw{-1, -1};
    e.GetDrawCell(draw);
    EXPECT_EQ(std::make_pair(9, 5), draw);
    EXPECT_EQ(0, e.centreRow);

    e.SetCenterCell(7, 3);
    EXPECT_EQ(3, e.centreRow);
    EXPECT_EQ(7, e.centreColumn);
    EXPECT_EQ(9, e.cellRow);

    // The draw cell may be moved apart from the cell; SetCell brings it back.
    e.drawRow = 12;
    e.GetDrawCell(draw);
    EXPECT_EQ(std::make_pair(12, 5), draw);
    e.SetCell(1, 2);
    e.GetDrawCell(draw);
    EXPECT_EQ(std::make_pair(2, 1), draw);
}

TEST(BaseElement, HitTestIsARectangleWithoutItsEdges)
{
    Kit::BaseElement e;
    e.centerX = 8;
    e.centerY = 8;
    e.halfWidth = 8;
    e.halfHeight = 8;
    e.halfWidthSq = 64;
    e.halfHeightSq = 64;
    // At x = 1 the distance is 7 and 49 < 64 is inside; at x = 0 it is 8 and 64 is not. Each axis
    // is tested alone, so (1, 1) is inside although 49 + 49 exceeds 64.
    struct Case
    {
        int32_t x, y;
        bool inside;
    } cases[] = {{1, 8, true},
                 {0, 8, false},
                 {16, 8, false},
                 {15, 15, true},
                 {8, 0, false},
                 {8, 1, true},
                 {1, 1, true},
                 {8, 16, false},
                 {-2147483647 - 1, 8, false},
                 {2147483647, 2147483647, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, e.HitTest(c.x, c.y)) << c.x << ", " << c.y;

    // Uneven half sizes: a box 10 wide and 4 high around (100, 50).
    e.centerX = 100;
    e.centerY = 50;
    // halfWidth stays 8 here, yet x = 105 is outside: only the squares count.
    e.halfWidthSq = 25;
    e.halfHeightSq = 4;
    EXPECT_TRUE(e.HitTest(104, 51));
    EXPECT_FALSE(e.HitTest(105, 50));
    EXPECT_FALSE(e.HitTest(100, 52));
    // Far from the centre: the squares do not overflow.
    e.centerX = -2147483647 - 1;
    // The distance is 4294967295; in 32 bits it would wrap to -1, whose square 1 is below 25 and
    // would be a hit.
    EXPECT_FALSE(e.HitTest(2147483647, 50));
}

} // namespace
