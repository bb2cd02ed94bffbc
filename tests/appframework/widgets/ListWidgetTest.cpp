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

// The test font, but each character painted as a solid 6 x 8 block (from the line's top to its
// baseline) in the colour the text is drawn in, so that the colour can be read back.
class BlockFont : public widgettest::TestFont
{
public:
    void DrawText(Kit::Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Kit::Color& colour,
                  const Kit::Rect&) override
    {
        Kit::Graphics paint(*g);
        paint.SetColor(colour);
        paint.FillRect(x, y - mAscent, MeasureString(text), mAscent);
    }
    Kit::Font* Clone() override { return new BlockFont(*this); }
};

// The selected line's text takes the selected-text colour (entry 5) on the bar (entry 4); the
// other lines keep their own colour (entry 2 when they were added): with the default table, white
// on dark blue among black lines, and the same with the six colours of the players list.
TEST(ListWidget, TheSelectedLineIsDrawnInTheSelectedTextColourOnTheBar)
{
    const Kit::Color defaultTable[6] = {Kit::Color(255, 255, 255), Kit::Color(255, 255, 255), Kit::Color(0, 0, 0),
                                        Kit::Color(0, 192, 0),     Kit::Color(0, 0, 128),     Kit::Color(255, 255, 255)};
    const Kit::Color playersList[6] = {Kit::Color(0x10, 0x18, 0x20), Kit::Color(0xD8, 0xB2, 0x5A),
                                       Kit::Color(0xE8, 0xE2, 0xD0), Kit::Color(0xFF, 0xFF, 0xFF),
                                       Kit::Color(0xB8, 0x86, 0x2E), Kit::Color(0xF2, 0xD3, 0x8A)};
    const struct
    {
        const char* what;
        const Kit::Color* table; // null: the list's own default table
        const Kit::Color* expected;
    } cases[] = {{"default table", nullptr, defaultTable}, {"players list", playersList, playersList}};
    const auto rgb = [](const Kit::Color& c) {
        return (uint32_t(c.mRed) << 16) | (uint32_t(c.mGreen) << 8) | uint32_t(c.mBlue);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BlockFont font;
        Kit::ListWidget list("list", &font, nullptr);
        list.SetBounds(0, 0, 100, 100);
        if (c.table)
            for (int32_t i = 0; i < 6; ++i)
                list.SetColourEntry(i, c.table[i]);
        for (const wchar_t* line : {L"one", L"two", L"three"})
            list.AddLine(line, false);
        list.SetSelect(1);
        Kit::MemoryImage screen;
        screen.CreateBlank(100, 100);
        Kit::Graphics g(&screen);
        list.OnDraw(&g);
        const auto pixel = [&](int x, int y) { return screen.GetPixels()[y * 100 + x] & 0xFFFFFFu; };
        // Lines 10 pixels high from y = 4, text from x = 2, its characters from the line's top to
        // its baseline 8 below.
        const struct
        {
            int y;
            Kit::Color text, back;
        } lines[] = {{4, c.expected[2], c.expected[0]}, {14, c.expected[5], c.expected[4]},
                     {24, c.expected[2], c.expected[0]}};
        for (const auto& line : lines) {
            SCOPED_TRACE(line.y);
            EXPECT_EQ(pixel(5, line.y + 3), rgb(line.text)) << "the text";
            EXPECT_EQ(pixel(80, line.y + 3), rgb(line.back)) << "beside the text";
        }
    }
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
