// The check box: toggling by any button and by each press of a double click, silent setting.
#include "duzeze/appframework/widgets/Checkbox.h"
#include "duzeze/appframework/widgets/CheckboxListener.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CheckLog : Kit::CheckboxListener
{
    std::vector<bool> states;
    void OnCheckboxChecked(Kit::Checkbox*, bool checked) override { states.push_back(checked); }
};

struct CheckboxFixture : ::testing::Test
{
    Kit::WidgetManager manager{nullptr};
    CheckLog listener;
    Kit::Checkbox box{nullptr, nullptr, "box", &listener};

    CheckboxFixture()
    {
        box.SetBounds(10, 10, 20, 20);
        manager.AddChild(&box);
    }
    ~CheckboxFixture() override { manager.RemoveAllChildren(); }

    void Click(int code)
    {
        manager.OnMouseMove(15, 15);
        manager.OnMouseDown(15, 15, code);
        manager.OnMouseUp(15, 15, code == 2 ? 1 : code == -2 ? -1 : code);
    }
};

TEST_F(CheckboxFixture, AnyMouseButtonToggles)
{
    for (int code : {1, -1, 3}) {
        listener.states.clear();
        const bool before = box.IsTicked();
        Click(code);
        EXPECT_EQ(box.IsTicked(), !before) << code;
        EXPECT_EQ(listener.states, std::vector<bool>{!before}) << code;
    }
}

TEST_F(CheckboxFixture, DoubleClickTogglesTwice)
{
    Click(1);
    Click(2);
    EXPECT_FALSE(box.IsTicked());
    EXPECT_EQ(listener.states, (std::vector<bool>{true, false}));
}

TEST_F(CheckboxFixture, SetTickedWithoutNotifyIsSilentAndWithNotifyReportsEvenUnchanged)
{
    box.SetTicked(true, false);
    EXPECT_TRUE(box.IsTicked());
    EXPECT_TRUE(listener.states.empty());
    box.SetTicked(true, true);
    EXPECT_EQ(listener.states, std::vector<bool>{true});
}

TEST(Checkbox, NoListenerIsFine)
{
    Kit::WidgetManager manager(nullptr);
    Kit::Checkbox box(nullptr, nullptr, "box", nullptr);
    box.SetBounds(0, 0, 10, 10);
    manager.AddChild(&box);
    manager.OnMouseDown(5, 5, 1);
    manager.OnMouseUp(5, 5, 1);
    box.SetTicked(false, true);
    EXPECT_FALSE(box.IsTicked());
    manager.RemoveAllChildren();
}

} // namespace
