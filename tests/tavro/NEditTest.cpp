// The edit control: at most 8 characters typed or pasted, sized by an image it does not draw, and
// used with and without a parent dialog.
#include "DialogTestSupport.h"

#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/NEdit.h"

#include "platform/win/Clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dialogtest::Described;

// The members are built in the order they stand here, so app has to come first: the manager
// reference is bound to a widget manager that app owns.
struct EditApp
{
    dialogtest::TestApp app;
    Kit::WidgetManager& manager = *app.app.mWidgetManager;
    dialogtest::RecordingDialog dialog{100, 100};
    Described description{"<control id=\"idEdit\" type=\"edit\"><images image=\"IMG_FRAME\"/>"
                          "<font name=\"FONT\" text_color=\"0x102030\" text_color_hilight=\"0x405060\" "
                          "sel_color_hilight=\"0x708090\"/><rect x=\"10\" y=\"20\" w=\"image\" h=\"image\"/></control>"};

    // The font and the image must be registered before the control is built, since the description
    // refers to both by name. The clipboard can outlive a test, so it is set to a known text here.
    EditApp()
    {
        app.AddFont("FONT", 10, 8, 6);
        app.AddImage("IMG_FRAME", 160, 30, 1, 1, {0xFF00FF00u});
        plat::SetClipboardText("");
    }
    // The manager is given a raw pointer while the returned shared_ptr is the owner, so the caller
    // has to call RemoveChild before letting the edit go. The focus is what sends the manager's
    // key calls to this edit.
    std::shared_ptr<Kit::NEdit> Focused(Kit::IDialog* parent)
    {
        auto edit = dialogtest::Build<Kit::NEdit>(description, parent);
        manager.AddChild(edit.get());
        manager.SetFocusWidget(edit.get());
        return edit;
    }
};

TEST(NEdit, HoldsAtMostEightCharactersTypedOrPasted)
{
    EditApp f;
    for (bool paste : {false, true}) {
        auto edit = f.Focused(&f.dialog);
        if (paste) {
            plat::SetClipboardText("abcdefghij");
            // The whole key sequence of Ctrl+V: 0x11 is the control key, and 22 is the character
            // that Ctrl+V yields, V being the 22nd letter. That character must not end up in the
            // text.
            f.manager.OnKeyDown(0x11);
            f.manager.OnKeyDown('V');
            f.manager.OnKeyChar(wchar_t(22));
            f.manager.OnKeyUp('V');
            f.manager.OnKeyUp(0x11);
        } else {
            for (wchar_t ch : std::wstring(L"abcdefghij"))
                f.manager.OnKeyChar(ch);
        }
        EXPECT_EQ(edit->mString, L"abcdefgh") << paste;
        // The edit is destroyed at the end of this pass, so the manager has to drop its pointer
        // first.
        f.manager.RemoveChild(edit.get());
    }
}

TEST(NEdit, TheImageSizesTheFieldAndNothingButTheTextIsDrawn)
{
    EditApp f;
    auto edit = dialogtest::Build<Kit::NEdit>(f.description, &f.dialog);
    ASSERT_TRUE(edit);
    // The dialog stands at 100, 100 and the rect adds 10, 20. The size is that of IMG_FRAME.
    EXPECT_EQ(edit->GetBounds(), Kit::Rect(110, 120, 160, 30));
    EXPECT_EQ(edit->mName, "idEdit");
    EXPECT_EQ(edit->mMaxChars, 8);
    EXPECT_FALSE(edit->mDrawBackground);
    EXPECT_FALSE(edit->mDrawFrame);
    EXPECT_EQ(edit->GetColourEntry(2).ToInt(), Kit::Color(0x10, 0x20, 0x30).ToInt());
    // Entry 3 comes from sel_color_hilight and entry 4 from text_color_hilight, the reverse of
    // their order in the description.
    EXPECT_EQ(edit->GetColourEntry(3).ToInt(), Kit::Color(0x70, 0x80, 0x90).ToInt());
    EXPECT_EQ(edit->GetColourEntry(4).ToInt(), Kit::Color(0x40, 0x50, 0x60).ToInt());
    // The recording font draws no pixels: whatever lands on the canvas is background, frame or image.
    auto canvas = dialogtest::Canvas(160, 30);
    dialogtest::DrawInto(*edit, canvas.get(), 0, 0);
    // Steps of 3 from 0 hit row 0 and both outer columns, 0 and 159, so even a frame one pixel
    // wide would be seen.
    for (int y = 0; y < 30; y += 3)
        for (int x = 0; x < 160; x += 3)
            ASSERT_EQ(dialogtest::PixelAt(*canvas, x, y), 0u) << x << "," << y;
}

TEST(NEdit, EnterReachesTheDialogAndAFieldWithoutADialogStillWorks)
{
    EditApp f;
    // The casts give both list elements one type, without which the loop's list could not be
    // deduced.
    for (Kit::IDialog* parent : {static_cast<Kit::IDialog*>(&f.dialog), static_cast<Kit::IDialog*>(nullptr)}) {
        auto edit = f.Focused(parent);
        f.manager.OnKeyChar(L'x');
        f.manager.OnKeyDown(13);
        f.manager.OnKeyUp(13);
        EXPECT_EQ(edit->mString, L"x");
        f.manager.RemoveChild(edit.get());
    }
    // One call for two passes: the pass without a dialog must add nothing.
    EXPECT_EQ(f.dialog.calls, std::vector<std::string>{"enter idEdit"});
}

} // namespace
