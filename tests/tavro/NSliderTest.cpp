// The slider control: its size from the track and thumb, its orientation, and its use with and
// without a parent dialog.
#include "DialogTestSupport.h"

#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/NSlider.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dialogtest::Described;

// The images are added in the constructor so that they exist before a test builds its slider. The
// track is wide and flat and the thumb is taller than it, which lets the tests tell which image a
// size came from.
struct SliderApp
{
    dialogtest::TestApp app;
    SliderApp()
    {
        app.AddImage("IMG_TRACK", 90, 10);
        app.AddImage("IMG_THUMB", 20, 24);
    }
};

TEST(NSlider, ImageSizesComeFromTheTrackAndTheTallerOfTrackAndThumb)
{
    SliderApp f;
    dialogtest::RecordingDialog dialog(10, 20);
    Described d("<control id=\"idSound\" type=\"slider\"><images track=\"IMG_TRACK\" thumb=\"IMG_THUMB\"/>"
                "<rect x=\"5\" y=\"6\" w=\"image\" h=\"image\"/></control>");
    auto slider = dialogtest::Build<Kit::NSlider>(d, &dialog);
    ASSERT_TRUE(slider);
    // The larger of the track's 10 and the thumb's 24.
    EXPECT_EQ(slider->mImageHeight, 24);
    EXPECT_EQ(slider->GetBounds(), Kit::Rect(15, 26, 90, 24));
    EXPECT_EQ(slider->mName, "idSound");
    // The slider must point to the very image that the resources hold, not to a copy.
    EXPECT_EQ(slider->mTrackImage, f.app.resources->images["IMG_TRACK"]);
    EXPECT_EQ(slider->mThumbImage, f.app.resources->images["IMG_THUMB"]);

    // Without a track, "image" reads as 0 for the width; the height still takes the thumb's.
    Described noTrack("<control id=\"s\" type=\"slider\"><images thumb=\"IMG_THUMB\"/>"
                      "<rect w=\"image\" h=\"image\"/></control>");
    auto bare = dialogtest::Build<Kit::NSlider>(noTrack, &dialog);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->mWidth, 0);
    EXPECT_EQ(bare->mHeight, 24);

    // The anchor is applied before "image" heights are replaced.
    Described bottom("<control id=\"s\" type=\"slider\"><images track=\"IMG_TRACK\" thumb=\"IMG_THUMB\"/>"
                     "<rect y=\"100\" anchor=\"bottom\" w=\"image\" h=\"image\"/></control>");
    auto anchored = dialogtest::Build<Kit::NSlider>(bottom, nullptr);
    // 100 - 10 = 90: the bottom anchor works with a height of 10, as the track has. The final
    // height of 24 would give 76, so the two steps cannot change places without moving sliders.
    EXPECT_EQ(anchored->mY, 90);
    EXPECT_EQ(anchored->mHeight, 24);
}

TEST(NSlider, VerticalOnlyForATrueValue)
{
    SliderApp f;
    struct Case
    {
        const char* attribute;
        bool horizontal;
    } const cases[] = {
        {"", true},
        {"vertical=\"0\"", true},
        {"vertical=\"false\"", true},
        {"vertical=\"\"", true},
        {"vertical=\"1\"", false},
        {"vertical=\"true\"", false},
        {"vertical=\"yes\"", false},
    };
    // The control has neither images nor a rect, so it also shows that a slider can be built
    // without them. With no attribute it is horizontal.
    for (const Case& c : cases) {
        Described d(std::string("<control id=\"s\" type=\"slider\" ") + c.attribute + "/>");
        auto slider = dialogtest::Build<Kit::NSlider>(d, nullptr);
        ASSERT_TRUE(slider);
        EXPECT_EQ(slider->mHorizontal, c.horizontal) << c.attribute;
    }
}

TEST(NSlider, DraggedWithAndWithoutAParentDialog)
{
    SliderApp f;
    Described d("<control id=\"idMusic\" type=\"slider\"><images track=\"IMG_TRACK\" thumb=\"IMG_THUMB\"/>"
                "<rect w=\"image\" h=\"image\"/></control>");
    dialogtest::RecordingDialog dialog(0, 0);
    for (Kit::IDialog* parent : {static_cast<Kit::IDialog*>(nullptr), static_cast<Kit::IDialog*>(&dialog)}) {
        auto slider = dialogtest::Build<Kit::NSlider>(d, parent);
        ASSERT_TRUE(slider);
        Kit::WidgetManager& manager = *f.app.app.mWidgetManager;
        // Equal window and drawing rectangles keep the mouse coordinates unscaled, so the points
        // below can be read as positions in the slider, which stands at 0, 0.
        manager.SetDrawAndWindowRects(Kit::Rect(0, 0, 1024, 768), Kit::Rect(0, 0, 1024, 768));
        manager.AddChild(slider.get());
        // Grab the thumb at the left end and drag it to the right end.
        manager.OnMouseMove(10, 12);
        manager.OnMouseDown(10, 12, 1);
        // The thumb was grabbed 10 pixels from its left edge, so x 85 would put that edge at 75.
        // The track leaves room up to 90 - 20 = 70, and the value therefore ends at 1.
        manager.OnMouseMove(85, 12);
        manager.OnMouseUp(85, 12, 1);
        // The manager must drop its raw pointer before the slider is destroyed at the end of the
        // pass. The value can still be read below, as the shared_ptr holds the slider until then.
        manager.RemoveChild(slider.get());
        EXPECT_GT(slider->mValue, 0.9);
    }
    // This has to stop the test, because back() on an empty vector is undefined.
    ASSERT_FALSE(dialog.calls.empty());
    // The text comes from std::to_string, which writes six decimals: "1.000000". A literal "1"
    // would not match.
    EXPECT_EQ(dialog.calls.back(), "slider idMusic " + std::to_string(1.0));
}

} // namespace
