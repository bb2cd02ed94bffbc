// The slider: clamped values, grabbing and dragging the thumb, clicks on the track.
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/Slider.h"
#include "duzeze/appframework/widgets/SliderListener.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ValueLog : Kit::SliderListener
{
    std::vector<double> values;
    void OnSliderValueChanged(Kit::Slider*, double value) override { values.push_back(value); }
};

// A 110-pixel track with a 10-pixel thumb: the thumb travels 100 pixels.
struct SliderFixture : ::testing::Test
{
    Kit::WidgetManager manager{nullptr};
    Kit::MemoryImage thumb;
    ValueLog listener;
    Kit::Slider slider{nullptr, &thumb, "slider", &listener};

    SliderFixture()
    {
        thumb.CreateBlank(10, 10);
        manager.SetDrawAndWindowRects(Kit::Rect(0, 0, 400, 100), Kit::Rect(0, 0, 400, 100));
        slider.SetBounds(0, 0, 110, 20);
        manager.AddChild(&slider);
    }
    ~SliderFixture() override { manager.RemoveAllChildren(); }
};

TEST_F(SliderFixture, SetSliderValueClampsWithoutNotifying)
{
    struct Case
    {
        double in, out;
    } const cases[] = {{-0.5, 0.0}, {2.0, 1.0}, {0.25, 0.25}, {1.0, 1.0}};
    for (const Case& test : cases) {
        slider.SetSliderValue(test.in);
        EXPECT_EQ(slider.mValue, test.out) << test.in;
    }
    EXPECT_TRUE(listener.values.empty());
}

TEST_F(SliderFixture, GrabbingAndReleasingReportsOnce)
{
    slider.SetSliderValue(0.5); // thumb at 50 .. 59
    manager.OnMouseMove(53, 10);
    manager.OnMouseDown(53, 10, 1);
    EXPECT_TRUE(slider.mDragging);
    EXPECT_EQ(slider.mGrabOffsetX, 3);
    manager.OnMouseUp(53, 10, 1);
    EXPECT_EQ(listener.values, std::vector<double>{0.5});
    EXPECT_FALSE(slider.mDragging);
}

TEST_F(SliderFixture, DraggingPastTheFarEndReportsOneOnce)
{
    manager.OnMouseMove(5, 10);
    manager.OnMouseDown(5, 10, 1);
    manager.OnMouseMove(30, 10);  // (30 - 5) / 100
    manager.OnMouseMove(200, 10); // past the end: 1.0
    manager.OnMouseMove(300, 10);
    manager.OnMouseMove(250, 40);
    EXPECT_EQ(listener.values, (std::vector<double>{0.25, 1.0}));
    manager.OnMouseUp(250, 40, 1);
    EXPECT_EQ(listener.values, (std::vector<double>{0.25, 1.0, 1.0}));
}

TEST_F(SliderFixture, ClickOnTheTrackJumpsThereAndReportsOnRelease)
{
    manager.OnMouseMove(88, 10);
    manager.OnMouseDown(88, 10, 1);
    EXPECT_DOUBLE_EQ(slider.mValue, 88.0 / 110.0);
    EXPECT_TRUE(listener.values.empty());
    manager.OnMouseMove(95, 10); // not dragging: nothing
    EXPECT_TRUE(listener.values.empty());
    manager.OnMouseUp(95, 10, 1);
    EXPECT_EQ(listener.values, std::vector<double>{88.0 / 110.0});
}

TEST(Slider, NoListenerIsFine)
{
    Kit::WidgetManager manager(nullptr);
    Kit::Slider slider(nullptr, nullptr, "slider", nullptr);
    slider.SetBounds(0, 0, 100, 10);
    manager.AddChild(&slider);
    manager.OnMouseDown(40, 5, 1);
    manager.OnMouseUp(40, 5, 1);
    EXPECT_DOUBLE_EQ(slider.mValue, 0.4);
    manager.RemoveAllChildren();
}

} // namespace
