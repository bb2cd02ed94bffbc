// The check box control: cels of its multi image, its reference image and state rectangles, its
// colours, and its clicks reaching the dialog.
#include "DialogTestSupport.h"

#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/NCheckbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dialogtest::Described;

// The checked look is cel 0 and the unchecked one is cel rows / 2 in whole numbers: 4 rows give 2,
// 3 rows give 1, and a single row gives 0, so both states then look the same.
TEST(NCheckbox, AMultiImageIsCheckedOnTopAndUncheckedHalfwayDown)
{
    struct Case
    {
        int rows;
        int uncheckedCel;
    } const cases[] = {{1, 0}, {2, 1}, {4, 2}, {3, 1}};
    for (const Case& c : cases) {
        dialogtest::TestApp app;
        Kit::MemoryImage* strip = app.AddImage("IMG_BOX", 30, 20 * c.rows, c.rows, 1);
        app.AddImage("IMG_OTHER", 5, 5);
        // "checked" and "unchecked" are not read beside a multi image.
        Described d("<control id=\"idBox\" type=\"checkbox\"><images multi_image=\"IMG_BOX\" checked=\"IMG_OTHER\" "
                    "unchecked=\"IMG_OTHER\"/><rect w=\"image\" h=\"image\"/></control>");
        auto box = dialogtest::Build<Kit::NCheckbox>(d, nullptr);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->mCheckedImage, strip);
        EXPECT_EQ(box->mUncheckedImage, strip);
        EXPECT_EQ(box->mCheckedCel, 0) << c.rows;
        EXPECT_EQ(box->mUncheckedCel, c.uncheckedCel) << c.rows;
        EXPECT_EQ(box->GetBounds(), Kit::Rect(0, 0, 30, 20));
        // The state rectangles start at 0, 0 with the size of one cel, 30 x 20, whatever the
        // number of rows.
        EXPECT_EQ(box->mCheckedRect, Kit::Rect(0, 0, 30, 20));
        EXPECT_EQ(box->mUncheckedRect, Kit::Rect(0, 0, 30, 20));
        EXPECT_EQ(box->mName, "idBox");
    }
}

// "image" sizes are taken from the checked image alone. With only an unchecked image the control
// is still built, but its bounds and both state rectangles stay empty.
TEST(NCheckbox, OnlyTheCheckedImageIsAReference)
{
    dialogtest::TestApp app;
    Kit::MemoryImage* unchecked = app.AddImage("IMG_OFF", 30, 20);
    Kit::MemoryImage* checked = app.AddImage("IMG_ON", 24, 16);
    Described onlyUnchecked("<control id=\"b\" type=\"checkbox\"><images unchecked=\"IMG_OFF\"/>"
                            "<rect w=\"image\" h=\"image\"/></control>");
    auto box = dialogtest::Build<Kit::NCheckbox>(onlyUnchecked, nullptr);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->mUncheckedImage, unchecked);
    EXPECT_EQ(box->mCheckedImage, nullptr);
    EXPECT_EQ(box->GetBounds(), Kit::Rect(0, 0, 0, 0));
    EXPECT_EQ(box->mCheckedRect, Kit::Rect());
    EXPECT_EQ(box->mUncheckedRect, Kit::Rect());

    Described both("<control id=\"b\" type=\"checkbox\"><images unchecked=\"IMG_OFF\" checked=\"IMG_ON\"/>"
                   "<rect w=\"image\" h=\"image\"/></control>");
    box = dialogtest::Build<Kit::NCheckbox>(both, nullptr);
    EXPECT_EQ(box->mCheckedImage, checked);
    EXPECT_EQ(box->GetBounds(), Kit::Rect(0, 0, 24, 16));
    // The unchecked rectangle also takes the checked image's 24 x 16, not the 30 x 20 of its own
    // image.
    EXPECT_EQ(box->mUncheckedRect, Kit::Rect(0, 0, 24, 16));
}

// Both attributes write the same single entry, and "lines_color" wins when both are given. Eight
// digits carry alpha in the top byte: 0x7f00ff00 is green with alpha 0x7f.
TEST(NCheckbox, LinesColourReplacesHeaderColour)
{
    dialogtest::TestApp app;
    struct Case
    {
        const char* font;
        Kit::Color entry0;
    } const cases[] = {
        {"header_color=\"0xff0000\"", Kit::Color(255, 0, 0)},
        {"header_color=\"0xff0000\" lines_color=\"0x0000ff\"", Kit::Color(0, 0, 255)},
        {"lines_color=\"0x7f00ff00\"", Kit::Color(0, 255, 0, 0x7f)},
    };
    for (const Case& c : cases) {
        Described d(std::string("<control id=\"b\" type=\"checkbox\"><font ") + c.font + "/></control>");
        auto box = dialogtest::Build<Kit::NCheckbox>(d, nullptr);
        ASSERT_EQ(box->mColours.size(), 1u) << c.font;
        EXPECT_EQ(box->mColours[0].ToInt(), c.entry0.ToInt()) << c.font;
    }
}

TEST(NCheckbox, AClickTicksItAndReachesTheDialog)
{
    dialogtest::TestApp app;
    app.AddImage("IMG_BOX", 30, 40, 2, 1);
    dialogtest::RecordingDialog dialog(100, 100);
    Described d("<control id=\"idMuteSoundBox\" type=\"checkbox\"><images multi_image=\"IMG_BOX\"/>"
                "<rect x=\"10\" y=\"10\" w=\"image\" h=\"image\"/></control>");
    auto box = dialogtest::Build<Kit::NCheckbox>(d, &dialog);
    Kit::WidgetManager& manager = *app.app.mWidgetManager;
    manager.AddChild(box.get());
    // The box stands at 100 + 10 = 110 on both axes and is 30 x 20 (one of two rows), so 120, 120
    // is inside it.
    manager.OnMouseMove(120, 120);
    manager.OnMouseDown(120, 120, 1);
    manager.OnMouseUp(120, 120, 1);
    manager.RemoveChild(box.get());
    // The box outlives its removal from the manager, so its state can still be read. One click has
    // turned it on, and the dialog was told the new state as 1.
    EXPECT_TRUE(box->mChecked);
    EXPECT_EQ(dialog.calls, std::vector<std::string>{"checked idMuteSoundBox 1"});
}

} // namespace
