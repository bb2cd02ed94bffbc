// The widget tree: z-order, the update walk under changes, dirty marking, hidden subtrees.
#include "appframework/TestFont.h"
#include "appframework/WidgetTestSupport.h"

#include "duzeze/appframework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using widgettest::Log;
using widgettest::LogWidget;

// Joins the names in the order of mChildren, which runs from the bottom widget to the top one:
// "abcd" means that d lies above the rest.
std::string Order(const Kit::WidgetContainer& container)
{
    std::string names;
    for (const Kit::Widget* child : container.mChildren)
        names += child->mName;
    return names;
}

struct ZCase
{
    const char* what;
    // z-orders of a, b, c, d added in that order
    int z[4];
    // Gets the container and the widgets in the order of addition, so w[0] is always a, wherever
    // sorting has put it. It is null where adding alone is tested.
    std::function<void(Kit::WidgetContainer&, Kit::Widget**)> change;
    const char* order;
};

TEST(WidgetContainer, ZOrderKeepsInsertionOrderAmongEqualsAndRaiseLowerGoAboveOrBelowThem)
{
    // In the last case c has z 3, so adding gives "abdc". Moving a in front of c cannot lift it
    // past a higher z; it stops on top of the widgets with z 0, which gives "bdac".
    const ZCase cases[] = {
        {"equal z keeps the order of addition", {0, 0, 0, 0}, nullptr, "abcd"},
        {"higher z goes above, lower below", {1, 0, 2, 0}, nullptr, "bdac"},
        {"raise goes above its equals only", {0, 0, 0, 5}, [](auto& c, auto w) { c.RaiseChild(w[0]); }, "bcad"},
        {"lower goes below its equals only", {-1, 0, 0, 0}, [](auto& c, auto w) { c.LowerChild(w[3]); }, "adbc"},
        {"raising the top one changes nothing", {0, 0, 0, 0}, [](auto& c, auto w) { c.RaiseChild(w[3]); }, "abcd"},
        {"higher z stays above whatever lowering", {0, 0, 0, 1}, [](auto& c, auto w) { c.LowerChild(w[3]); }, "abcd"},
        {"move in front of the reference", {0, 0, 0, 0}, [](auto& c, auto w) { c.MoveInFront(w[0], w[2]); }, "bcad"},
        {"move behind the reference", {0, 0, 0, 0}, [](auto& c, auto w) { c.MoveBehind(w[3], w[1]); }, "adbc"},
        {"a reference of higher z stops at its equals", {0, 0, 3, 0}, [](auto& c, auto w) { c.MoveInFront(w[0], w[2]); }, "bdac"},
    };
    for (const ZCase& test : cases) {
        Log log;
        LogWidget a("a", &log), b("b", &log), c("c", &log), d("d", &log);
        Kit::Widget* widgets[] = {&a, &b, &c, &d};
        Kit::WidgetContainer container;
        for (int i = 0; i < 4; ++i) {
            // The z-order has to be set before the add, because adding is what picks the place
            // among the children.
            widgets[i]->mZOrder = test.z[i];
            container.AddChild(widgets[i]);
        }
        if (test.change)
            test.change(container, widgets);
        EXPECT_EQ(Order(container), test.order) << test.what;
        container.RemoveAllChildren();
    }
}

// A widget that changes the tree while the update walk visits it.
class MeddlingWidget : public LogWidget
{
public:
    using LogWidget::LogWidget;
    // Runs inside this widget's update, while the manager is still walking its children. Left
    // empty, the widget only logs.
    std::function<void()> onUpdate;
    void OnUpdate() override
    {
        LogWidget::OnUpdate();
        // The note is written before the tree changes, so the log shows the visit even when the
        // widget removes itself next.
        Note("update");
        if (onUpdate)
            onUpdate();
    }
};

TEST(WidgetContainer, UpdateWalkSurvivesChildrenRemovedOrRaisedDuringIt)
{
    struct Case
    {
        const char* what;
        // Only installs the callback on one of the four widgets; the tree itself changes later,
        // during UpdateFrame.
        std::function<void(Kit::WidgetManager&, MeddlingWidget*)> change;
        Log expected;
    };
    // The callbacks outlive the call that installs them, so they copy the pointer w and take only
    // the manager by reference. Raising a turns the order into b, c, d, a: a walk that simply went
    // on to the end of the list would update a twice.
    const Case cases[] = {
        {"the visited child removes itself",
         [](auto& m, auto* w) { w[1].onUpdate = [&m, w] { m.RemoveChild(&w[1]); }; },
         {"a update", "b update", "c update", "d update"}},
        {"the visited child removes the next one",
         [](auto& m, auto* w) { w[1].onUpdate = [&m, w] { m.RemoveChild(&w[2]); }; },
         {"a update", "b update", "d update"}},
        {"the visited child raises itself: no second update",
         [](auto& m, auto* w) { w[0].onUpdate = [&m, w] { m.RaiseChild(&w[0]); }; },
         {"a update", "b update", "c update", "d update"}},
    };
    for (const Case& test : cases) {
        Log log;
        Kit::WidgetManager manager(nullptr);
        MeddlingWidget w[4] = {{"a", &log}, {"b", &log}, {"c", &log}, {"d", &log}};
        for (auto& widget : w)
            manager.AddChild(&widget);
        test.change(manager, w);
        manager.UpdateFrame();
        EXPECT_EQ(log, test.expected) << test.what;
        // The widgets are declared after the manager and are destroyed first, so they must leave
        // it before the loop body ends.
        manager.RemoveAllChildren();
    }
}

TEST(WidgetContainer, DetachedContainerUpdatesNothing)
{
    Log log;
    LogWidget parent("p", &log), child("c", &log);
    parent.AddChild(&child);
    Kit::FlagsState state;
    // Both masks have the same six low bits set, so missing flags cannot be the reason that
    // nothing is updated; the container simply belongs to no manager.
    state.mFlags = state.mBelowModalFlags = 0x3f;
    parent.UpdateTree(state);
    EXPECT_EQ(parent.updates, 0);
    EXPECT_EQ(child.updates, 0);
    // Flag 2 still marks it.
    EXPECT_TRUE(parent.mDirty);
    parent.RemoveAllChildren();
}

// Four stacked top-level widgets: bottom (covering the screen), middle, the marked one, top.
struct DirtyFixture
{
    Log log;
    Kit::WidgetManager manager{nullptr};
    // The marked widget covers 20-49 both ways. The cover, 10-109, encloses it, top, 40-89,
    // overlaps its corner, and aside at 150 touches none of them.
    LogWidget bottom{"bottom", &log}, cover{"cover", &log}, marked{"marked", &log}, top{"top", &log},
        aside{"aside", &log};

    DirtyFixture()
    {
        manager.SetDrawAndWindowRects(Kit::Rect(0, 0, 200, 200), Kit::Rect(0, 0, 200, 200));
        bottom.SetBounds(0, 0, 120, 120);
        cover.SetBounds(10, 10, 100, 100);
        marked.SetBounds(20, 20, 30, 30);
        top.SetBounds(40, 40, 50, 50);
        aside.SetBounds(150, 150, 10, 10);
        // With equal z-orders the order of addition is the stacking order, bottom first. The tests
        // depend on marked lying between cover and top.
        for (LogWidget* w : {&bottom, &cover, &marked, &aside, &top})
            manager.AddChild(w);
        // Starts every test with clear marks, so that a mark found later comes from the call being
        // tested and not from this setup.
        for (LogWidget* w : {&bottom, &cover, &marked, &aside, &top})
            w->mDirty = false;
    }
    ~DirtyFixture() { manager.RemoveAllChildren(); }
};

TEST(WidgetContainer, DirtyMarkingStopsAtAnOpaqueCoveringWidget)
{
    DirtyFixture f;
    // The marked widget is opaque, yet the full form still walks down below it; the plain
    // Invalidate would leave the cover alone.
    f.marked.InvalidateFully();
    EXPECT_TRUE(f.marked.mDirty);
    EXPECT_TRUE(f.cover.mDirty);   // opaque, covers the marked area: marked and the walk stops
    EXPECT_FALSE(f.bottom.mDirty); // below the cover
    EXPECT_TRUE(f.top.mDirty);     // overlaps it from above
    EXPECT_FALSE(f.aside.mDirty);  // does not overlap
}

TEST(WidgetContainer, TranslucentChildMarksWhatIsBelow)
{
    DirtyFixture f;
    f.cover.mTranslucent = true;
    f.marked.mTranslucent = true;
    // The plain form is enough here: as the marked widget is itself translucent, what lies under
    // it shows through and has to be drawn again.
    f.marked.Invalidate();
    // The cover is translucent: the walk goes on down to the screen-sized widget.
    EXPECT_TRUE(f.cover.mDirty);
    EXPECT_TRUE(f.bottom.mDirty);
    EXPECT_TRUE(f.top.mDirty);
    EXPECT_FALSE(f.aside.mDirty);
}

TEST(WidgetContainer, PlainInvalidateMarksOnlyWhatIsAbove)
{
    DirtyFixture f;
    // An opaque widget hides what is below it, so the cover needs no redraw. Top overlaps it in
    // 40-49 and would be painted over if it were not drawn again as well.
    f.marked.Invalidate();
    EXPECT_TRUE(f.marked.mDirty);
    EXPECT_FALSE(f.cover.mDirty);
    EXPECT_TRUE(f.top.mDirty);
    // Marking it again changes nothing.
    f.top.mDirty = false;
    // A widget that is already dirty ends the call early, so top is not marked a second time. A
    // mark cleared above a widget that is still dirty therefore stays cleared.
    f.marked.Invalidate();
    EXPECT_FALSE(f.top.mDirty);
}

TEST(WidgetContainer, HiddenSubtreeIsNeitherDrawnNorFound)
{
    Log log;
    Kit::WidgetManager manager(nullptr);
    manager.SetDrawAndWindowRects(Kit::Rect(0, 0, 100, 100), Kit::Rect(0, 0, 100, 100));
    Kit::MemoryImage screen;
    screen.CreateBlank(100, 100);
    manager.mScreenImage = &screen;
    LogWidget below("below", &log), parent("parent", &log), child("child", &log);
    below.SetBounds(0, 0, 100, 100);
    parent.SetBounds(10, 10, 50, 50);
    child.SetBounds(5, 5, 20, 20);
    parent.AddChild(&child);
    manager.AddChild(&below);
    manager.AddChild(&parent);

    // The child starts at 10 + 5 = 15 on the screen and ends before 35, so (20, 20) hits it. Null
    // may be passed when the local position is not wanted.
    EXPECT_EQ(manager.GetWidgetAt(20, 20, nullptr, nullptr), &child);
    // Only the parent is hidden. The child keeps its own shown state, and so it is found again
    // below as soon as the parent returns.
    parent.SetShown(false);
    EXPECT_EQ(manager.GetWidgetAt(20, 20, nullptr, nullptr), &below);
    EXPECT_TRUE(manager.DrawFrame());
    EXPECT_EQ(below.draws, 1);
    EXPECT_EQ(parent.draws, 0);
    EXPECT_EQ(child.draws, 0);

    parent.SetShown(true);
    EXPECT_EQ(manager.GetWidgetAt(20, 20, nullptr, nullptr), &child);
    manager.RemoveAllChildren();
}

TEST(WidgetContainer, PointInsideTheInsetsFindsTheWidgetBelow)
{
    Log log;
    Kit::WidgetManager manager(nullptr);
    LogWidget below("below", &log), framed("framed", &log);
    below.SetBounds(0, 0, 100, 100);
    framed.SetBounds(10, 10, 40, 40);
    // The widget covers 10-49, but with 5 pixels off each side it answers to the mouse only in
    // 15-44.
    framed.mInsets = Kit::Insets(5, 5, 5, 5);
    manager.AddChild(&below);
    manager.AddChild(&framed);
    int x = 0, y = 0;
    EXPECT_EQ(manager.GetWidgetAt(12, 12, &x, &y), &below);
    EXPECT_EQ(manager.GetWidgetAt(15, 16, &x, &y), &framed);
    // The position found is measured from the widget's own corner, not from the inset area: 15 -
    // 10 = 5 and 16 - 10 = 6.
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    // 10 + 40 - 5 = 45 is the first column past the inset area.
    EXPECT_EQ(manager.GetWidgetAt(45, 20, nullptr, nullptr), &below); // right edge is exclusive
    manager.RemoveAllChildren();
}

TEST(Widget, CountDigits)
{
    struct Case
    {
        // Negative numbers count as one digit, whatever their size. The values from 1000000000 to
        // INT_MAX guard the upper end: the next power of ten does not fit in an int, so it cannot
        // be used as a limit there.
        int n, digits;
    } const cases[] = {{0, 1}, {9, 1}, {10, 2}, {-5, 1}, {-100, 1}, {1050, 4}, {999999999, 9},
                       {1000000000, 10}, {2000000000, 10}, {INT_MAX, 10}};
    Kit::Widget widget;
    for (const Case& test : cases)
        EXPECT_EQ(widget.CountDigits(test.n), test.digits) << test.n;
}

TEST(Widget, SameStateAgainMarksNothing)
{
    Log log;
    Kit::WidgetManager manager(nullptr);
    LogWidget widget("w", &log);
    widget.SetBounds(1, 2, 3, 4);
    manager.AddChild(&widget);
    // Placing and adding the widget may have marked it; only the calls below should count.
    widget.mDirty = false;
    widget.SetBounds(1, 2, 3, 4);
    widget.SetShown(true);
    widget.SetInactive(false);
    EXPECT_FALSE(widget.mDirty);
    // A real change does mark the widget, which shows that the check above did not pass merely
    // because nothing ever marks it.
    widget.SetInactive(true);
    EXPECT_TRUE(widget.mDirty);
    manager.RemoveAllChildren();
}

TEST(Widget, ColourEntryGrowsTheTableWithOpaqueBlack)
{
    Kit::Widget widget;
    widget.SetColourEntry(5, Kit::Color(1, 2, 3, 4));
    // This has to be an ASSERT: with a shorter table the loop below would read past its end.
    ASSERT_EQ(widget.mColours.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(widget.mColours[size_t(i)], Kit::Color(0, 0, 0, 255));
    EXPECT_EQ(widget.GetColourEntry(5), Kit::Color(1, 2, 3, 4));
    // Reading an entry past the end gives the caller's fallback colour.
    EXPECT_EQ(widget.GetColourEntry(9, Kit::Color(7, 7, 7)), Kit::Color(7, 7, 7));
}

TEST(Widget, ClickCodesSplitIntoButtonAndCount)
{
    struct Case
    {
        // The sign and size hold both facts: 1 and 2 are a single and a double click of button 0,
        // -1 and -2 the same for button 1, and 3 is a single click of button 2.
        int code;
        const char* down;
    } const cases[] = {{1, "w down 3,4 b0 n1"}, {2, "w down 3,4 b0 n2"}, {-1, "w down 3,4 b1 n1"},
                       {-2, "w down 3,4 b1 n2"}, {3, "w down 3,4 b2 n1"}};
    for (const Case& test : cases) {
        Log log;
        LogWidget widget("w", &log);
        // The qualified name calls the base class's own version, without virtual dispatch. It
        // splits the code and passes button and count to the handler that writes the log.
        widget.Kit::Widget::OnMouseDown(3, 4, test.code);
        EXPECT_EQ(log, Log{test.down}) << test.code;
    }
}

// Draws the digits of n from a strip of ten cells (cell d is filled with DigitColour(d)) into a
// black image, and reads the row back as the digit of each pixel (-1: untouched black).
uint32_t DigitColour(int d) { return 0xFF102030u + uint32_t(d) * 0x00010101u; }

// The target is 5 rows high and the 3-row strip is drawn at y = 1, which leaves one free row above
// and one below to show any spill.
std::vector<int> DrawDigits(int n, int x, int spacing, int cellWidth, int width)
{
    Kit::MemoryImage strip;
    const int height = 3;
    std::vector<uint32_t> cells(size_t(cellWidth) * 10 * height);
    for (int y = 0; y < height; ++y)
        for (int c = 0; c < cellWidth * 10; ++c)
            cells[size_t(y * cellWidth * 10 + c)] = DigitColour(c / cellWidth);
    strip.SetPixels(cells.data(), cellWidth * 10, height, true);

    Kit::MemoryImage target;
    std::vector<uint32_t> black(size_t(width) * 5, 0xFF000000u);
    target.SetPixels(black.data(), width, 5, true);
    Kit::Graphics g(&target);
    Kit::Widget widget;
    widget.DrawNumberFromDigitStrip(&g, n, x, 1, &strip, spacing);

    std::vector<int> row;
    const uint32_t* pixels = target.GetPixels();
    for (int i = 0; i < width; ++i) {
        // Rows 0 and 4 lie outside the strip's height: they stay black.
        EXPECT_EQ(pixels[i], 0xFF000000u) << i;
        EXPECT_EQ(pixels[4 * width + i], 0xFF000000u) << i;
        // The first and last rows of the strip must match, so the middle row read below can stand
        // for the drawn digits.
        EXPECT_EQ(pixels[1 * width + i], pixels[3 * width + i]) << i;
        int digit = -1;
        // The ten colours differ from each other and from black, so a pixel matches at most one
        // digit.
        for (int d = 0; d < 10; ++d)
            if (pixels[2 * width + i] == DigitColour(d)) digit = d;
        row.push_back(digit);
    }
    return row;
}

TEST(Widget, DrawNumberFromDigitStrip)
{
    struct Case
    {
        int n, x, spacing, cellWidth, width;
        std::vector<int> row;
    };
    const int _ = -1;
    // In the first case a digit starts every 3 + 2 = 5 pixels: at 1, 6 and 11. With spacing -1 the
    // step is 2, so the 1 covers 0-2 and the 2 covers 2-4, and pixel 2 shows the later digit. Zero
    // still draws one cell.
    const Case cases[] = {
        // Each digit is the strip's cell clipped to one cell width, left to right, with the
        // spacing between the cells.
        {907, 1, 2, 3, 16, {_, 9, 9, 9, _, _, 0, 0, 0, _, _, 7, 7, 7, _, _}},
        {907, 0, 0, 2, 8, {9, 9, 0, 0, 7, 7, _, _}},
        {0, 2, 5, 2, 6, {_, _, 0, 0, _, _}},
        {1000000000, 0, 0, 1, 11, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, _}},
        {2147483647, 0, 0, 1, 10, {2, 1, 4, 7, 4, 8, 3, 6, 4, 7}},
        // A negative spacing overlaps the cells: the later digit is drawn over the earlier one.
        {12, 0, -1, 3, 6, {1, 1, 2, 2, 2, _}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawDigits(c.n, c.x, c.spacing, c.cellWidth, c.width), c.row) << c.n;

    // Without a strip nothing is drawn (and nothing fails).
    Kit::MemoryImage target;
    std::vector<uint32_t> black(16, 0xFF000000u);
    target.SetPixels(black.data(), 4, 4, true);
    Kit::Graphics g(&target);
    Kit::Widget widget;
    widget.DrawNumberFromDigitStrip(&g, 5, 0, 0, nullptr, 0);
    EXPECT_EQ(std::vector<uint32_t>(target.GetPixels(), target.GetPixels() + 16), black);
}

// A font that writes down each text drawn with it: position, text and colour.
class RecordingFont : public widgettest::TestFont
{
public:
    // A pointer to the test's own list, so that a clone, which copies the pointer, adds to the
    // same list.
    std::vector<std::string>* calls;
    explicit RecordingFont(std::vector<std::string>* log) : calls(log) {}
    void DrawText(Kit::Graphics*, int32_t x, int32_t y, const std::wstring& text, const Kit::Color& colour,
                  const Kit::Rect&) override
    {
        // Narrowing character by character is enough for the plain ASCII texts used here.
        calls->push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::string(text.begin(), text.end()) +
                         " #" + std::to_string(colour.ToInt()));
    }
    Kit::Font* Clone() override { return new RecordingFont(*this); }
};

TEST(Widget, DrawCenteredLine)
{
    // Characters are 6 wide, ascent 8, height 10; the widget is 100 wide: "abcd" (24) starts at 38.
    struct Case
    {
        int width;
        Kit::Point shadow;
        std::vector<std::string> calls;
        Kit::Rect bounds;
    };
    const std::string text = " #" + std::to_string(Kit::Color(1, 2, 3).ToInt());
    const std::string shade = " #" + std::to_string(Kit::Color(9, 9, 9, 128).ToInt());
    // The shadow is drawn first so that the text lies over it. The bounds join both: the text is
    // at x 38 with its top at 50 - 8 = 42, so a shadow of (2, 3) stretches 24 x 10 to 26 x 13,
    // while (-2, -1) also moves the corner to (36, 41). A shadow of (0, 0) is still drawn.
    const Case cases[] = {
        {100, Kit::Point(2, 3), {"40,53 abcd" + shade, "38,50 abcd" + text}, Kit::Rect(38, 42, 26, 13)},
        {100, Kit::Point(-2, -1), {"36,49 abcd" + shade, "38,50 abcd" + text}, Kit::Rect(36, 41, 26, 11)},
        // Wider than the widget: the line starts left of it.
        {20, Kit::Point(0, 0), {"-2,50 abcd" + shade, "-2,50 abcd" + text}, Kit::Rect(-2, 42, 24, 10)},
        {25, Kit::Point(1, 1), {"1,51 abcd" + shade, "0,50 abcd" + text}, Kit::Rect(0, 42, 25, 11)},
    };
    for (const Case& c : cases) {
        std::vector<std::string> calls;
        RecordingFont font(&calls);
        // No image is needed, because the recording font writes to its list and touches no pixels.
        Kit::Graphics g(nullptr);
        g.SetFont(&font);
        Kit::Widget widget;
        widget.mWidth = c.width;
        const Kit::Rect bounds =
            widget.DrawCenteredLine(&g, 50, L"abcd", Kit::Color(1, 2, 3), Kit::Color(9, 9, 9, 128), c.shadow);
        EXPECT_EQ(calls, c.calls) << c.width;
        EXPECT_EQ(bounds, c.bounds) << c.width;
        EXPECT_EQ(g.GetColor(), Kit::Color(1, 2, 3)) << "the text's colour stays set";
    }

    // The plain form draws once in the current colour.
    std::vector<std::string> calls;
    RecordingFont font(&calls);
    Kit::Graphics g(nullptr);
    g.SetFont(&font);
    g.SetColor(Kit::Color(4, 5, 6));
    Kit::Widget widget;
    widget.mWidth = 31;
    // (31 - 18) / 2 = 6.5 truncates to 6, and the top is the baseline less the ascent: 20 - 8 =
    // 12.
    EXPECT_EQ(widget.DrawCenteredLine(&g, 20, L"xyz"), Kit::Rect(6, 12, 18, 10));
    EXPECT_EQ(calls, std::vector<std::string>{"6,20 xyz #" + std::to_string(Kit::Color(4, 5, 6).ToInt())});
    // Without a font nothing is drawn and the bounds are empty.
    Kit::Graphics bare(nullptr);
    EXPECT_EQ(widget.DrawCenteredLine(&bare, 20, L"xyz"), Kit::Rect());
    EXPECT_EQ(widget.DrawCenteredLine(&bare, 20, L"xyz", Kit::Color(1, 2, 3), Kit::Color(), Kit::Point(1, 1)),
              Kit::Rect());
}

} // namespace

namespace {

// A child is drawn at its own offset inside its parent, the parent at its offset on the screen:
// the child's pixels cover exactly its rectangle moved by both.
TEST(WidgetContainer, AChildIsDrawnAtItsOffsetFromItsParent)
{
    struct Case
    {
        // In each case the 4 x 3 child fits inside the 18 x 12 parent and the parent inside the 40
        // x 30 screen, so no clipping can change the measured rectangle.
        int parentX, parentY, childX, childY;
    } const cases[] = {{10, 5, 3, 2}, {0, 0, 7, 8}, {21, 13, 0, 0}, {4, 17, 9, 1}};
    for (const Case& test : cases) {
        SCOPED_TRACE("parent " + std::to_string(test.parentX) + "," + std::to_string(test.parentY) + " child " +
                     std::to_string(test.childX) + "," + std::to_string(test.childY));
        Log log;
        Kit::WidgetManager manager{nullptr};
        manager.SetDrawAndWindowRects(Kit::Rect(0, 0, 40, 30), Kit::Rect(0, 0, 40, 30));
        Kit::MemoryImage screen;
        std::vector<uint32_t> black(40 * 30, 0xFF000000u);
        screen.SetPixels(black.data(), 40, 30, true);
        manager.mScreenImage = &screen;
        LogWidget parent("parent", &log), child("child", &log);
        parent.SetBounds(test.parentX, test.parentY, 18, 12);
        child.SetBounds(test.childX, test.childY, 4, 3);
        child.fill = Kit::Color(255, 0, 0, 255);
        parent.AddChild(&child);
        manager.AddChild(&parent);
        manager.DrawFrame();

        int left = 40, top = 30, right = -1, bottom = -1, count = 0;
        const uint32_t* pixels = screen.GetPixels();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                if (pixels[y * 40 + x] == 0xFFFF0000u) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                    ++count;
                }
        EXPECT_EQ(left, test.parentX + test.childX);
        EXPECT_EQ(top, test.parentY + test.childY);
        // Right and bottom are the last red pixels, not the edges past them, hence width - 1 = 3
        // and height - 1 = 2.
        EXPECT_EQ(right, test.parentX + test.childX + 3);
        EXPECT_EQ(bottom, test.parentY + test.childY + 2);
        // 4 * 3 pixels: the four sides alone would also match a rectangle with holes in it.
        EXPECT_EQ(count, 12);
        manager.RemoveAllChildren();
        // The child is declared last and destroyed first, so it has to leave the parent as well as
        // the parent leaving the manager.
        parent.RemoveAllChildren();
    }
}

} // namespace
