// The button control: its looks from a multi image or four images, clipping, label and colours,
// sounds, and its clicks reaching the dialog.
#include "DialogTestSupport.h"

#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/NButton.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dialogtest::Described;

// Each look takes its own row if the image has one and row 0 otherwise, in the order normal, over,
// down, disabled. With 2 rows, down and disabled therefore fall back to 0; with 6 rows, the last
// two go unused.
TEST(NButton, MultiImageRowsGiveTheCelsOfTheFourLooks)
{
    struct Case
    {
        int rows;
        int normal, over, down, disabled;
    } const cases[] = {{1, 0, 0, 0, 0}, {2, 0, 1, 0, 0}, {3, 0, 1, 2, 0}, {4, 0, 1, 2, 3}, {6, 0, 1, 2, 3}};
    for (const Case& c : cases) {
        dialogtest::TestApp app;
        // The height grows with the row count, so one cel is 120 x 30 in every case and the bounds
        // check below can stay the same.
        Kit::MemoryImage* strip = app.AddImage("IMG_BTN", 120, 30 * c.rows, c.rows, 1);
        // A decoy of another size: if "normal" were read beside "multi_image", both the image
        // pointers and the 120 x 30 bounds would come out wrong.
        app.AddImage("IMG_OTHER", 5, 5);
        Described d("<control id=\"idOk\" type=\"button\"><images multi_image=\"IMG_BTN\" normal=\"IMG_OTHER\"/>"
                    "<rect w=\"image\" h=\"image\"/></control>");
        auto button = dialogtest::Build<Kit::NButton>(d, nullptr);
        ASSERT_TRUE(button);
        for (Kit::Image* look : {button->mButtonImage, button->mOverImage, button->mDownImage, button->mDisabledImage})
            EXPECT_EQ(look, strip) << c.rows;
        EXPECT_EQ(button->mButtonCel, c.normal) << c.rows;
        EXPECT_EQ(button->mOverCel, c.over) << c.rows;
        EXPECT_EQ(button->mDownCel, c.down) << c.rows;
        EXPECT_EQ(button->mDisabledCel, c.disabled) << c.rows;
        // "image" as width and height means one cel, not the whole strip: with 4 rows the strip is
        // 120 high and the button 30.
        EXPECT_EQ(button->GetBounds(), Kit::Rect(0, 0, 120, 30));
    }
}

// All four images differ in size by a pixel, so the 80 x 20 bounds can only come from the normal
// one.
TEST(NButton, FourSeparateImagesTheNormalOneSizingIt)
{
    dialogtest::TestApp app;
    Kit::Image* normal = app.AddImage("IMG_N", 80, 20);
    Kit::Image* over = app.AddImage("IMG_O", 81, 21);
    Kit::Image* pressed = app.AddImage("IMG_P", 82, 22);
    Kit::Image* disabled = app.AddImage("IMG_D", 83, 23);
    Described d("<control id=\"b\" type=\"button\"><images normal=\"IMG_N\" over=\"IMG_O\" pressed=\"IMG_P\" "
                "disabled=\"IMG_D\"/><rect w=\"image\" h=\"image\"/></control>");
    auto button = dialogtest::Build<Kit::NButton>(d, nullptr);
    EXPECT_EQ(button->mButtonImage, normal);
    EXPECT_EQ(button->mOverImage, over);
    EXPECT_EQ(button->mDownImage, pressed);
    EXPECT_EQ(button->mDisabledImage, disabled);
    EXPECT_EQ(button->GetBounds(), Kit::Rect(0, 0, 80, 20));
}

TEST(NButton, ClipsToItsRectangleUnlessNocropIsTrue)
{
    struct Case
    {
        const char* attribute;
        bool clip;
    } const cases[] = {{"", true}, {"nocrop_image=\"false\"", true}, {"nocrop_image=\"true\"", false}};
    for (const Case& c : cases) {
        dialogtest::TestApp app;
        // The image is twice as wide as the 30 pixel button, so its right half shows whether
        // drawing is clipped.
        app.AddImage("IMG_WIDE", 60, 20, 1, 1, {0xFFFF0000u});
        Described d(std::string("<control id=\"b\" type=\"button\" ") + c.attribute +
                    "><images normal=\"IMG_WIDE\"/><rect w=\"30\" h=\"20\"/></control>");
        auto button = dialogtest::Build<Kit::NButton>(d, nullptr);
        EXPECT_EQ(button->mClip, c.clip) << c.attribute;
        auto canvas = dialogtest::Canvas(100, 20);
        dialogtest::DrawInto(*button, canvas.get(), 0, 0);
        // x = 10 lies inside the button and is painted in every case, which proves that the image
        // was drawn at all.
        EXPECT_EQ(dialogtest::PixelAt(*canvas, 10, 10), dialogtest::Drawn(0xFFFF0000u)) << c.attribute;
        // x = 45 is past the button's edge at 30 but within the image's 60, so it stays 0 when
        // clipped and takes the image's colour when not.
        EXPECT_EQ(dialogtest::PixelAt(*canvas, 45, 10), c.clip ? 0u : dialogtest::Drawn(0xFFFF0000u)) << c.attribute;
    }
}

TEST(NButton, LabelPlacementColoursAndSounds)
{
    dialogtest::TestApp app;
    dialogtest::RecordingFont* font = app.AddFont("FONT");
    app.AddString("BTN_OK", L"OK");
    Described d("<control id=\"idOk\" type=\"button\" textid=\"BTN_OK\" hor_text_shift=\"3\" ver_text_shift=\"-2\" "
                "label_justify=\"-1\" snd_click=\"SND_NOT_THERE\" snd_over=\"\"><font name=\"FONT\" "
                "text_over_color=\"0xffff00\"/></control>");
    auto button = dialogtest::Build<Kit::NButton>(d, nullptr);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->mLabel, L"OK");
    EXPECT_EQ(button->mTextOffsetX, 3);
    EXPECT_EQ(button->mTextOffsetY, -2);
    EXPECT_EQ(button->mLabelJustify, -1);
    // A sound name that is not known and an empty one both end as -1, and neither stops the button
    // from being built.
    EXPECT_EQ(button->mPressSoundId, -1);
    EXPECT_EQ(button->mHoverSoundId, -1);
    // The button keeps its own copy of the font.
    EXPECT_NE(button->mFont, nullptr);
    EXPECT_NE(button->mFont, font);
    // "text_over_color" alone leaves the label colour at its default black.
    EXPECT_EQ(button->GetColourEntry(0).ToInt(), Kit::Color(0, 0, 0).ToInt());
    // Entry 1 holds the colour for the mouse-over label: 0xffff00 splits into red 255, green 255
    // and blue 0.
    EXPECT_EQ(button->GetColourEntry(1).ToInt(), Kit::Color(255, 255, 0).ToInt());

    // A text id the table lacks gives an empty label.
    Described missing("<control id=\"b\" type=\"button\" textid=\"NOT_IN_TABLE\"/>");
    EXPECT_EQ(dialogtest::Build<Kit::NButton>(missing, nullptr)->mLabel, L"");
}

TEST(NButton, AClickReachesTheDialogWithTheControlId)
{
    dialogtest::TestApp app;
    app.AddImage("IMG_BTN", 100, 120, 4, 1);
    dialogtest::RecordingDialog dialog(200, 100);
    Described d("<control id=\"idStartGame\" type=\"button\"><images multi_image=\"IMG_BTN\"/>"
                "<rect x=\"20\" y=\"30\" w=\"image\" h=\"image\"/></control>");
    auto button = dialogtest::Build<Kit::NButton>(d, &dialog);
    // The rect is relative to the dialog: 200 + 20 = 220 and 100 + 30 = 130. The height is one of
    // four rows, 120 / 4 = 30.
    ASSERT_EQ(button->GetBounds(), Kit::Rect(220, 130, 100, 30));
    Kit::WidgetManager& manager = *app.app.mWidgetManager;
    manager.mAppHasFocus = true;
    manager.AddChild(button.get());
    // The point is the button's centre, 220 + 50 and 130 + 15. Press and release happen at the
    // same place, so they make one click.
    manager.OnMouseMove(270, 145);
    manager.OnMouseDown(270, 145, 1);
    manager.OnMouseUp(270, 145, 1);
    // The manager was handed a plain pointer, so the button is taken out before its owner here
    // goes out of scope.
    manager.RemoveChild(button.get());
    // Comparing the whole list also fails on a second or an unexpected call to the dialog.
    EXPECT_EQ(dialog.calls, std::vector<std::string>{"clicked idStartGame"});
}

} // namespace
