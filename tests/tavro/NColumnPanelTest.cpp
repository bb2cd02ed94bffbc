// The column panel: the stack's layout, its children in the dialog's widget, and moving it.
#include "DialogTestSupport.h"

#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/NColumnPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dialogtest::Described;

// A child image control of a given size (and own x).
std::string Child(const std::string& id, int w, int h, const std::string& type = "image", int x = 3)
{
    return "<control id=\"" + id + "\" type=\"" + type + "\"><rect x=\"" + std::to_string(x) + "\" w=\"" +
           std::to_string(w) + "\" h=\"" + std::to_string(h) + "\"/></control>";
}

std::string Panel(const std::string& attributes, const std::string& children, int w = 101, int h = 120)
{
    return "<control id=\"panel\" type=\"vpanel\" " + attributes + "><rect x=\"10\" y=\"20\" w=\"" +
           std::to_string(w) + "\" h=\"" + std::to_string(h) + "\"/><controls>" + children + "</controls></control>";
}

struct PanelApp
{
    dialogtest::TestApp app;
    dialogtest::RecordingDialog dialog{100, 50, 400, 300};
    std::unique_ptr<Described> description;
    std::shared_ptr<Kit::NColumnPanel> panel;

    void Make(const std::string& xml)
    {
        panel.reset();
        description = std::make_unique<Described>(xml);
        panel = dialogtest::Build<Kit::NColumnPanel>(*description, &dialog);
        ASSERT_TRUE(panel);
    }
    Kit::Widget* ChildWidget(size_t i) { return panel->GetChildControls()[i]->GetControlWidget(); }
    std::vector<int> Ys()
    {
        std::vector<int> ys;
        for (size_t i = 0; i < panel->GetChildControls().size(); ++i)
            ys.push_back(ChildWidget(i)->mY);
        return ys;
    }
};

TEST(ColumnPanel, StacksItsChildrenWithTheGapAlignedVertically)
{
    const std::string three = Child("a", 50, 20) + Child("b", 50, 30) + Child("c", 50, 40);
    struct Case
    {
        const char* valign;
        std::vector<int> ys; // relative to the panel's base y
    } const cases[] = {{"0", {10, 35, 70}}, {"1", {20, 45, 80}}, {"-1", {0, 25, 60}}, {"4", {0, 25, 60}}};
    for (const Case& c : cases) {
        PanelApp f;
        f.Make(Panel(std::string("gap=\"5\" valign=\"") + c.valign + "\"", three));
        // The panel stands beside the dialog with the dialog's position added; its base does not.
        EXPECT_EQ(f.panel->GetBounds(), Kit::Rect(110, 70, 101, 120));
        EXPECT_EQ(f.panel->mBaseX, 10);
        EXPECT_EQ(f.panel->mBaseY, 20);
        std::vector<int> expected;
        for (int y : c.ys)
            expected.push_back(20 + y);
        EXPECT_EQ(f.Ys(), expected) << c.valign;
    }
    // A stack higher than the panel, centred, starts above its top.
    PanelApp f;
    f.Make(Panel("valign=\"0\"", Child("a", 50, 80) + Child("b", 50, 80)));
    EXPECT_EQ(f.Ys(), (std::vector<int>{20 - 20, 20 + 60}));
}

TEST(ColumnPanel, AlignsEveryChildHorizontally)
{
    struct Case
    {
        const char* halign;
        int x;
    } const cases[] = {
        {"0", 10 + 25}, // (101 - 50) / 2
        {"-1", 10},
        {"1", 10 + 51},
        // Any other value keeps the child's own x: its rect's x plus the dialog's.
        {"2", 3 + 100},
    };
    for (const Case& c : cases) {
        PanelApp f;
        f.Make(Panel(std::string("halign=\"") + c.halign + "\"", Child("a", 50, 20)));
        EXPECT_EQ(f.ChildWidget(0)->mX, c.x) << c.halign;
        // The layout never changes sizes.
        EXPECT_EQ(f.ChildWidget(0)->mWidth, 50);
        EXPECT_EQ(f.ChildWidget(0)->mHeight, 20);
    }
}

TEST(ColumnPanel, UnknownChildrenTakeNoSpaceAndNoChildrenLayOutNothing)
{
    PanelApp f;
    f.Make(Panel("gap=\"5\" valign=\"-1\"", Child("a", 50, 20) + Child("x", 50, 500, "unknown") + Child("b", 50, 30)));
    ASSERT_EQ(f.panel->GetChildControls().size(), 2u);
    EXPECT_EQ(f.Ys(), (std::vector<int>{20, 45}));
    EXPECT_FALSE(f.panel->FindControl("x"));

    f.Make(Panel("gap=\"5\"", ""));
    EXPECT_TRUE(f.panel->GetChildControls().empty());
    EXPECT_EQ(f.panel->GetBounds(), Kit::Rect(110, 70, 101, 120));
}

TEST(ColumnPanel, ItsChildrenStandInTheDialogWhileItIsAttached)
{
    PanelApp f;
    f.Make(Panel("", Child("a", 50, 20) + Child("b", 50, 20)));
    Kit::WidgetManager& manager = *f.app.app.mWidgetManager;
    EXPECT_TRUE(f.dialog.mChildren.empty());
    manager.AddChild(&f.dialog);
    manager.AddChild(f.panel.get());
    ASSERT_EQ(f.dialog.mChildren.size(), 2u);
    EXPECT_TRUE(f.dialog.HasChild(f.ChildWidget(0)));
    EXPECT_TRUE(f.dialog.HasChild(f.ChildWidget(1)));
    EXPECT_EQ(f.ChildWidget(0)->mManager, &manager);

    manager.RemoveChild(f.panel.get());
    EXPECT_TRUE(f.dialog.mChildren.empty());

    // Destroying the panel takes its children out of the dialog too.
    f.dialog.AddChild(f.ChildWidget(0));
    f.dialog.AddChild(f.ChildWidget(1));
    f.panel.reset();
    EXPECT_TRUE(f.dialog.mChildren.empty());
    manager.RemoveChild(&f.dialog);
}

TEST(ColumnPanel, MovingThePanelAloneMovesItsChildrenButMovingTheDialogToo)
{
    PanelApp f;
    f.Make(Panel("valign=\"-1\" halign=\"-1\"", Child("a", 50, 20) + Child("b", 50, 20)));
    const Kit::Rect a = f.ChildWidget(0)->GetBounds(), b = f.ChildWidget(1)->GetBounds();

    f.panel->SetBounds(f.panel->mX + 5, f.panel->mY, f.panel->mWidth, f.panel->mHeight);
    EXPECT_EQ(f.ChildWidget(0)->GetBounds(), Kit::Rect(a.mX + 5, a.mY, a.mWidth, a.mHeight));
    EXPECT_EQ(f.ChildWidget(1)->GetBounds(), Kit::Rect(b.mX + 5, b.mY, b.mWidth, b.mHeight));
    // The base stays where the description put it.
    EXPECT_EQ(f.panel->mBaseX, 10);

    // As the game's dialog base drags a dialog: the dialog, then every control, by one offset.
    f.dialog.SetBounds(f.dialog.mX + 30, f.dialog.mY + 20, f.dialog.mWidth, f.dialog.mHeight);
    f.panel->SetBounds(f.panel->mX + 30, f.panel->mY + 20, f.panel->mWidth, f.panel->mHeight);
    EXPECT_EQ(f.ChildWidget(0)->GetBounds(), Kit::Rect(a.mX + 5, a.mY, a.mWidth, a.mHeight));
    EXPECT_EQ(f.ChildWidget(1)->GetBounds(), Kit::Rect(b.mX + 5, b.mY, b.mWidth, b.mHeight));
}

} // namespace
