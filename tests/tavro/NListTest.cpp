// The list control: item height from the selection image, the six colours, the selected line, the
// list without a font and its clicks reaching the dialog.
#include "DialogTestSupport.h"

#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/NList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dialogtest::Described;

TEST(NList, TheSelectionImageSetsTheItemHeightWhateverTheFont)
{
    dialogtest::TestApp app;
    app.AddFont("FONT", 10, 8);
    app.AddImage("IMG_SEL", 100, 24);
    app.AddImage("IMG_BACK", 150, 90);
    dialogtest::RecordingDialog dialog(20, 30);
    // The two passes differ just in the selection image. The font stays 10 high, so a change in
    // item height can come only from that image.
    for (const char* sel : {"image_sel=\"IMG_SEL\"", ""}) {
        Described d(std::string("<control id=\"players\" type=\"list\" margin_x=\"4\" margin_y=\"3\"><images "
                                "image=\"IMG_BACK\" ") +
                    sel + "/><font name=\"FONT\"/><rect x=\"5\" y=\"6\" w=\"image\" h=\"image\"/></control>");
        auto list = dialogtest::Build<Kit::NList>(d, &dialog);
        ASSERT_TRUE(list);
        const bool bar = *sel != '\0';
        // Without a bar image the font's height and the margins make the item height.
        EXPECT_EQ(list->mItemHeight, bar ? 24 : 10 + 2 * 3) << sel;
        EXPECT_EQ(list->mUseBarImage, bar);
        EXPECT_EQ(list->mHorizontalInset, 4);
        EXPECT_EQ(list->mVerticalMargin, 3);
        // The dialog's 20, 30 plus the rect's 5, 6 give the position, and IMG_BACK gives the size.
        // The selection image has no part in it.
        EXPECT_EQ(list->GetBounds(), Kit::Rect(25, 36, 150, 90));
        // The list keeps its id in mId, unlike the edit and image controls, which keep theirs in
        // mName.
        EXPECT_EQ(list->mId, "players");
        EXPECT_EQ(list->mName, "");
        EXPECT_FALSE(list->mDrawOutline);
    }
}

TEST(NList, TheSixColoursAndTheSelectedLine)
{
    dialogtest::TestApp app;
    app.AddFont("FONT");
    Described d("<control id=\"l\" type=\"list\"><font name=\"FONT\" bg_color=\"0x010101\" "
                "outline_color=\"0x020202\" text_color=\"0x030303\" over_color=\"0x040404\" "
                "selected_bar_color=\"0x050505\" selected_text_color=\"0x80060606\"/></control>");
    auto list = dialogtest::Build<Kit::NList>(d, nullptr);
    ASSERT_TRUE(list);
    // The description numbers its first five colours 1 to 5 in the order of the entries, so entry
    // i must hold i + 1 in each channel. Two swapped colours would show up at once.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list->GetColourEntry(i).ToInt(), Kit::Color(i + 1, i + 1, i + 1).ToInt()) << i;
    // With eight hex digits the first two are the alpha: 0x80060606 is grey 6 at alpha 0x80.
    EXPECT_EQ(list->GetColourEntry(5).ToInt(), Kit::Color(6, 6, 6, 0x80).ToInt());

    EXPECT_EQ(list->GetSelectedLine(), L"");
    list->AddLine(L"Anna", false);
    list->AddLine(L"Boris", false);
    // Adding lines selects none of them.
    EXPECT_EQ(list->GetSelectedLine(), L"");
    list->SetSelect(1);
    EXPECT_EQ(list->GetSelectedLine(), L"Boris");
    // Two lines have indices 0 and 1, so 2 is one past the end. Reading the selected line must
    // cope with that and give no line.
    list->SetSelect(2);
    EXPECT_EQ(list->GetSelectedLine(), L"");
}

TEST(NList, AListWithoutAFontDrawsNothingAndHilitesNothing)
{
    dialogtest::TestApp app;
    app.AddImage("IMG_BACK", 100, 80, 1, 1, {0xFF123456u});
    Described d("<control id=\"l\" type=\"list\"><images image=\"IMG_BACK\"/><rect w=\"image\" h=\"image\"/>"
                "</control>");
    auto list = dialogtest::Build<Kit::NList>(d, nullptr);
    ASSERT_TRUE(list);
    // With neither a font nor a selection image there is nothing to take a height from, and -1
    // marks that. Code that divides by the item height or steps by it has to check for this value.
    EXPECT_EQ(list->mItemHeight, -1);
    EXPECT_EQ(list->mPageSize, 1.0);
    list->AddLine(L"one", false);
    list->AddLine(L"two", false);
    // The point lies inside the list, and there are lines to hit, but without an item height no
    // line can be found under it.
    list->OnMouseMove(10, 10);
    EXPECT_EQ(list->mHiliteIdx, -1);
    auto canvas = dialogtest::Canvas(100, 80);
    dialogtest::DrawInto(*list, canvas.get(), 0, 0);
    // IMG_BACK is opaque and as large as the list, so any pixel of it would show on this grid. The
    // background, too, stays undrawn when there is no font.
    for (int y = 0; y < 80; y += 7)
        for (int x = 0; x < 100; x += 7)
            ASSERT_EQ(dialogtest::PixelAt(*canvas, x, y), 0u) << x << "," << y;
}

TEST(NList, AClickOnALineReachesTheDialogWithTheListId)
{
    dialogtest::TestApp app;
    app.AddFont("FONT", 10, 8);
    dialogtest::RecordingDialog dialog(0, 0);
    Described d("<control id=\"players\" type=\"list\"><font name=\"FONT\"/><rect w=\"100\" h=\"80\"/></control>");
    auto list = dialogtest::Build<Kit::NList>(d, &dialog);
    ASSERT_TRUE(list);
    list->AddLine(L"one", false);
    list->AddLine(L"two", false);
    // Lines start 4 pixels down, 10 high: y 16 is the second line.
    list->OnMouseMove(10, 16);
    list->OnMouseDown(10, 16, 1);
    // The index counts from 0. The second line covers y 14 to 23, so the press at 16 is reported
    // as 1, together with the list's id.
    EXPECT_EQ(dialog.calls, std::vector<std::string>{"list players 1"});
}

} // namespace
