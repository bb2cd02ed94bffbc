// The list: clicks and the selection, sorted adds and sorting, page size, the hilite.
#include "appframework/TestFont.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/ListListener.h"
#include "duzeze/appframework/widgets/ListWidget.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ListLog : Kit::ListListener
{
    std::vector<std::string> calls;
    void OnListClicked(std::string id, int line, int code) override
    {
        calls.push_back(id + " clicked " + std::to_string(line) + " " + std::to_string(code));
    }
    void OnListRemoved(std::string id) override { calls.push_back(id + " removed"); }
    void OnListHiliteChanged(std::string id, int oldLine, int newLine) override
    {
        calls.push_back(id + " hilite " + std::to_string(oldLine) + " " + std::to_string(newLine));
    }
};

// Lines 10 pixels high from y = 4 in a 100 x 100 list named "widget" with the id "list".
struct ListFixture : ::testing::Test
{
    Kit::WidgetManager manager{nullptr};
    widgettest::TestFont font;
    ListLog log;
    Kit::ListWidget list{"list", &font, &log};

    ListFixture()
    {
        list.mName = "widget";
        list.SetBounds(0, 0, 100, 100);
        manager.AddChild(&list);
        for (const wchar_t* line : {L"one", L"two", L"three"})
            list.AddLine(line, false);
    }
    ~ListFixture() override { manager.RemoveAllChildren(); }
};

TEST_F(ListFixture, ClickReportsTheHilitedLineAndNeverChangesTheSelection)
{
    manager.OnMouseMove(50, 19); // (19 - 4) / 10 = line 1
    log.calls.clear();
    manager.OnMouseDown(50, 19, -2);
    manager.OnMouseUp(50, 19, -1);
    EXPECT_EQ(log.calls, std::vector<std::string>{"list clicked 1 -2"});
    EXPECT_EQ(list.mSelectIdx, -1);
}

TEST_F(ListFixture, TheLineUnderTheMouseChangesExactlyAtTheLineEdges)
{
    // Line 0 covers y 4-13, line 1 y 14-23 and the last line y 24-33.
    const std::pair<int, int> cases[] = {{13, 0}, {14, 1}, {23, 1}, {24, 2}, {33, 2}, {34, -1}};
    for (const auto& [y, line] : cases) {
        manager.OnMouseMove(50, y);
        EXPECT_EQ(list.mHiliteIdx, line) << "y " << y;
    }
}

TEST_F(ListFixture, EachLineIsDrawnTwoPixelsInOnItsBaseline)
{
    Kit::MemoryImage screen;
    screen.CreateBlank(100, 100);
    Kit::Graphics g(&screen);
    using Drawn = widgettest::TestFont::Drawn;
    // Lines of the font's height: the baseline is the ascent (8) below each line's top (4, 14, 24).
    list.OnDraw(&g);
    EXPECT_EQ(font.drawn, (std::vector<Drawn>{{L"one", 2, 12}, {L"two", 2, 22}, {L"three", 2, 32}}));
    // Taller lines centre the font's height in them: 14-pixel lines put it 2 pixels lower.
    font.drawn.clear();
    list.mItemHeight = 14;
    list.OnDraw(&g);
    EXPECT_EQ(font.drawn, (std::vector<Drawn>{{L"one", 2, 14}, {L"two", 2, 28}, {L"three", 2, 42}}));
}

TEST_F(ListFixture, HiliteBecomesNoneBelowTheLastLine)
{
    manager.OnMouseMove(50, 25);
    manager.OnMouseMove(50, 60);
    EXPECT_EQ(list.mHiliteIdx, -1);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"list hilite -1 2", "list hilite 2 -1"}));
    // A press with no hilited line sends nothing.
    log.calls.clear();
    manager.OnMouseDown(50, 60, 1);
    manager.OnMouseUp(50, 60, 1);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(ListFixture, LeavingTheTreeIsReportedWithTheId)
{
    log.calls.clear();
    manager.RemoveChild(&list);
    EXPECT_EQ(log.calls, std::vector<std::string>{"list removed"});
}

TEST(ListWidget, SortedAddsKeepEqualLinesInOrderOfArrival)
{
    widgettest::TestFont font;
    Kit::ListWidget list("list", &font, nullptr);
    EXPECT_EQ(list.AddLine(L"b", true), 0);
    EXPECT_EQ(list.AddLine(L"a", true), 0);
    EXPECT_EQ(list.AddLine(L"b", true), 2);
    EXPECT_EQ(list.mLines, (std::vector<std::wstring>{L"a", L"b", L"b"}));
}

TEST(ListWidget, SortingIsStableBothWays)
{
    widgettest::TestFont font;
    Kit::ListWidget list("list", &font, nullptr);
    for (const wchar_t* line : {L"b", L"c", L"a", L"b"})
        list.AddLine(line, false);
    list.mLineColours = {Kit::Color(1, 0, 0), Kit::Color(2, 0, 0), Kit::Color(3, 0, 0), Kit::Color(4, 0, 0)};
    list.SetSelect(1);
    list.SortLines(false);
    EXPECT_EQ(list.mLines, (std::vector<std::wstring>{L"c", L"b", L"b", L"a"}));
    EXPECT_EQ(list.mLineColours[1], Kit::Color(1, 0, 0));
    EXPECT_EQ(list.mLineColours[2], Kit::Color(4, 0, 0));
    EXPECT_EQ(list.mSelectIdx, 1);
    list.SortLines(true);
    EXPECT_EQ(list.mLines, (std::vector<std::wstring>{L"a", L"b", L"b", L"c"}));
    EXPECT_EQ(list.mLineColours[1], Kit::Color(1, 0, 0));
}

TEST(ListWidget, PageSize)
{
    struct Case
    {
        int height, itemHeight;
        double pageSize;
    } const cases[] = {{100, 20, 4.6}, {28, 20, 1.0}, {20, 20, 1.0}, {29, 20, 21.0 / 20.0}, {100, -1, 9.2}};
    for (const Case& test : cases) {
        widgettest::TestFont font;
        Kit::ListWidget list("list", &font, nullptr);
        list.mItemHeight = test.itemHeight;
        list.SetBounds(0, 0, 50, test.height);
        EXPECT_DOUBLE_EQ(list.mPageSize, test.pageSize) << test.height << " " << test.itemHeight;
    }
}

} // namespace
