// The widget tree: z-order, the update walk under changes, dirty marking, hidden subtrees.
#include "appframework/WidgetTestSupport.h"

#include "duzeze/appframework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

namespace {

using widgettest::Log;
using widgettest::LogWidget;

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
    std::function<void(Kit::WidgetContainer&, Kit::Widget**)> change;
    const char* order;
};

TEST(WidgetContainer, ZOrderKeepsInsertionOrderAmongEqualsAndRaiseLowerGoAboveOrBelowThem)
{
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
    std::function<void()> onUpdate;
    void OnUpdate() override
    {
        LogWidget::OnUpdate();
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
        std::function<void(Kit::WidgetManager&, MeddlingWidget*)> change;
        Log expected;
    };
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
        manager.RemoveAllChildren();
    }
}

TEST(WidgetContainer, DetachedContainerUpdatesNothing)
{
    Log log;
    LogWidget parent("p", &log), child("c", &log);
    parent.AddChild(&child);
    Kit::FlagsState state;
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
        for (LogWidget* w : {&bottom, &cover, &marked, &aside, &top})
            manager.AddChild(w);
        for (LogWidget* w : {&bottom, &cover, &marked, &aside, &top})
            w->mDirty = false;
    }
    ~DirtyFixture() { manager.RemoveAllChildren(); }
};

TEST(WidgetContainer, DirtyMarkingStopsAtAnOpaqueCoveringWidget)
{
    DirtyFixture f;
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
    f.marked.Invalidate();
    EXPECT_TRUE(f.marked.mDirty);
    EXPECT_FALSE(f.cover.mDirty);
    EXPECT_TRUE(f.top.mDirty);
    // Marking it again changes nothing.
    f.top.mDirty = false;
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

    EXPECT_EQ(manager.GetWidgetAt(20, 20, nullptr, nullptr), &child);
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
    framed.mInsets = Kit::Insets(5, 5, 5, 5);
    manager.AddChild(&below);
    manager.AddChild(&framed);
    int x = 0, y = 0;
    EXPECT_EQ(manager.GetWidgetAt(12, 12, &x, &y), &below);
    EXPECT_EQ(manager.GetWidgetAt(15, 16, &x, &y), &framed);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    EXPECT_EQ(manager.GetWidgetAt(45, 20, nullptr, nullptr), &below); // right edge is exclusive
    manager.RemoveAllChildren();
}

TEST(Widget, CountDigits)
{
    struct Case
    {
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
    widget.mDirty = false;
    widget.SetBounds(1, 2, 3, 4);
    widget.SetShown(true);
    widget.SetInactive(false);
    EXPECT_FALSE(widget.mDirty);
    widget.SetInactive(true);
    EXPECT_TRUE(widget.mDirty);
    manager.RemoveAllChildren();
}

TEST(Widget, ColourEntryGrowsTheTableWithOpaqueBlack)
{
    Kit::Widget widget;
    widget.SetColourEntry(5, Kit::Color(1, 2, 3, 4));
    ASSERT_EQ(widget.mColours.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(widget.mColours[size_t(i)], Kit::Color(0, 0, 0, 255));
    EXPECT_EQ(widget.GetColourEntry(5), Kit::Color(1, 2, 3, 4));
    EXPECT_EQ(widget.GetColourEntry(9, Kit::Color(7, 7, 7)), Kit::Color(7, 7, 7));
}

TEST(Widget, ClickCodesSplitIntoButtonAndCount)
{
    struct Case
    {
        int code;
        const char* down;
    } const cases[] = {{1, "w down 3,4 b0 n1"}, {2, "w down 3,4 b0 n2"}, {-1, "w down 3,4 b1 n1"},
                       {-2, "w down 3,4 b1 n2"}, {3, "w down 3,4 b2 n1"}};
    for (const Case& test : cases) {
        Log log;
        LogWidget widget("w", &log);
        widget.Kit::Widget::OnMouseDown(3, 4, test.code);
        EXPECT_EQ(log, Log{test.down}) << test.code;
    }
}

} // namespace
