// The slider: clamped values, grabbing and dragging the thumb, clicks on the track, where the
// thumb is drawn.
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/Slider.h"
#include "duzeze/appframework/widgets/SliderListener.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Records the reported values in the order they arrive, so one comparison with a vector checks
// both what was reported and how many times.
struct ValueLog : Kit::SliderListener
{
    std::vector<double> values;
    void OnSliderValueChanged(Kit::Slider*, double value) override { values.push_back(value); }
};

// A 110-pixel track with a 10-pixel thumb: the thumb travels 100 pixels.
struct SliderFixture : ::testing::Test
{
    // The tests send mouse input through the manager rather than to the slider, so finding the
    // slider under the mouse and passing the events on are tested too.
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
    // The slider is declared after the manager and so is destroyed before it; emptying the manager
    // here keeps it from holding a pointer to a slider that is gone.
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
    // The thumb's left edge is at 0.5 * 100 = 50, so a press at 53 holds it 3 pixels in. A drag
    // subtracts this offset, which keeps the thumb from jumping under the mouse.
    EXPECT_EQ(slider.mGrabOffsetX, 3);
    manager.OnMouseUp(53, 10, 1);
    EXPECT_EQ(listener.values, std::vector<double>{0.5});
    EXPECT_FALSE(slider.mDragging);
}

TEST_F(SliderFixture, ThePressGrabsTheThumbFromItsFirstToItsLastColumn)
{
    // At 0.5 the thumb covers x 50-59; a press beside it is a click on the track.
    struct Case
    {
        int32_t x;
        bool grabbed;
    } const cases[] = {{49, false}, {50, true}, {59, true}, {60, false}};
    for (const Case& c : cases) {
        // A press beside the thumb moves the value, so each case has to put the thumb back at
        // 50-59.
        slider.SetSliderValue(0.5);
        manager.OnMouseMove(c.x, 10);
        manager.OnMouseDown(c.x, 10, 1);
        EXPECT_EQ(slider.mDragging, c.grabbed) << c.x;
        // A track click divides by the whole width of 110, not by the thumb's travel of 100: a
        // press at 49 gives 49 / 110, about 0.445.
        EXPECT_DOUBLE_EQ(slider.mValue, c.grabbed ? 0.5 : c.x / 110.0) << c.x;
        manager.OnMouseUp(c.x, 10, 1);
    }
}

TEST_F(SliderFixture, DraggingPastTheFarEndReportsOneOnce)
{
    // The value starts at 0, so the thumb covers x 0-9 and this press holds it 5 pixels in.
    manager.OnMouseMove(5, 10);
    manager.OnMouseDown(5, 10, 1);
    manager.OnMouseMove(30, 10);  // (30 - 5) / 100
    manager.OnMouseMove(200, 10); // past the end: 1.0
    manager.OnMouseMove(300, 10);
    manager.OnMouseMove(250, 40);
    // The moves to 300 and 250 also clamp to 1.0. The value does not change, so they report
    // nothing.
    EXPECT_EQ(listener.values, (std::vector<double>{0.25, 1.0}));
    manager.OnMouseUp(250, 40, 1);
    // Releasing the thumb reports the value once more, even though it equals the last one reported
    // during the drag.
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
    // The value comes from the press at 88; the release at 95 only sends it.
    EXPECT_EQ(listener.values, std::vector<double>{88.0 / 110.0});
}

TEST(Slider, NoListenerIsFine)
{
    Kit::WidgetManager manager(nullptr);
    Kit::Slider slider(nullptr, nullptr, "slider", nullptr);
    slider.SetBounds(0, 0, 100, 10);
    manager.AddChild(&slider);
    // With neither a thumb image nor a listener, the press still sets the value from the track: 40
    // / 100 = 0.4.
    manager.OnMouseDown(40, 5, 1);
    manager.OnMouseUp(40, 5, 1);
    EXPECT_DOUBLE_EQ(slider.mValue, 0.4);
    manager.RemoveAllChildren();
}

// Where the thumb is drawn: along the track at the value's share of its travel (a vertical track
// keeps 5 pixels free at each end), and centred across the track, truncated.
TEST(Slider, TheThumbIsDrawnAtItsValueAndCentredAcrossTheTrack)
{
    // Horizontal, 110 wide with a thumb of 10: x = 0.5 * 100 = 50, and across a height of 20, y =
    // (20 - 6) / 2 = 7. Vertical, 110 high: the travel is 110 - 10 - 2 * 5 = 90, so 0.5 gives y =
    // 5 + 45 = 50. Odd leftovers truncate: (9 - 4) / 2 = 2.
    struct Case
    {
        bool horizontal;
        int width, height, thumbWidth, thumbHeight;
        double value;
        int x, y; // the thumb's top-left pixel
    } const cases[] = {
        {true, 110, 20, 10, 6, 0.5, 50, 7},
        {true, 110, 21, 10, 6, 0.25, 25, 7},
        {true, 111, 9, 11, 4, 1.0, 100, 2},
        {false, 20, 110, 6, 10, 0.0, 7, 5},
        {false, 21, 110, 6, 10, 0.5, 7, 50},
        {false, 9, 111, 4, 11, 1.0, 2, 95},
    };
    for (const Case& test : cases) {
        const std::string name = (test.horizontal ? "horizontal " : "vertical ") + std::to_string(test.width) +
                                 "x" + std::to_string(test.height) + " at " + std::to_string(test.value);
        Kit::MemoryImage thumb;
        std::vector<uint32_t> red(size_t(test.thumbWidth * test.thumbHeight), 0xFFFF0000u);
        thumb.SetPixels(red.data(), test.thumbWidth, test.thumbHeight, true);
        Kit::Slider slider(nullptr, &thumb, "slider", nullptr);
        slider.mHorizontal = test.horizontal;
        slider.SetBounds(0, 0, test.width, test.height);
        slider.SetSliderValue(test.value);

        Kit::MemoryImage image;
        std::vector<uint32_t> black(size_t(test.width * test.height), 0xFF000000u);
        image.SetPixels(black.data(), test.width, test.height, true);
        Kit::Graphics g(&image);
        slider.OnDraw(&g);

        // The box starts inside out, so that the first red pixel sets all four sides. If no red is
        // drawn, left stays at the image's width and the checks fail.
        int left = test.width, top = test.height, right = -1, bottom = -1;
        const uint32_t* pixels = image.GetPixels();
        for (int y = 0; y < test.height; ++y)
            for (int x = 0; x < test.width; ++x)
                if (pixels[y * test.width + x] == 0xFFFF0000u) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        EXPECT_EQ(left, test.x) << name;
        EXPECT_EQ(top, test.y) << name;
        EXPECT_EQ(right - left + 1, test.thumbWidth) << name;
        EXPECT_EQ(bottom - top + 1, test.thumbHeight) << name;
    }
}

} // namespace
