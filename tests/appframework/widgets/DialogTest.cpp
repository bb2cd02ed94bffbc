// The framework dialog: button layout, results, dragging and its preferred height.
#include "appframework/TestFont.h"

#include "duzeze/appframework/widgets/Dialog.h"
#include "duzeze/appframework/widgets/DialogButton.h"
#include "duzeze/appframework/widgets/DialogListener.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Places a dialog in an 800 x 600 widget manager and checks where its buttons go, what a click on
// them yields and how far it can be dragged. The fixture builds the dialog in a given button mode,
// attaches this recording listener and adds the dialog to the manager; clicks and drags then go
// through the manager by screen position. The preferred-height test needs no manager and works
// from a dialog's texts and fonts alone.
struct DialogLog : Kit::DialogListener
{
    std::vector<std::string> calls;
    void OnDialogButtonDown(std::string dialog, Kit::ButtonWidget* button) override
    {
        calls.push_back(dialog + " down " + button->mName);
    }
    void OnDialogButtonClicked(std::string dialog, Kit::ButtonWidget* button) override
    {
        calls.push_back(dialog + " clicked " + button->mName);
    }
};

// An 800 x 600 screen with a dialog of the given button mode at (100, 100), 400 x 200.
struct DialogFixture
{
    Kit::WidgetManager manager{nullptr};
    DialogLog log;
    Kit::Dialog dialog;

    explicit DialogFixture(int buttonMode)
        : dialog(nullptr, nullptr, "Ask", true, L"Header", L"Some lines", L"Footer", buttonMode)
    {
        dialog.mDialogListener = &log;
        manager.SetDrawAndWindowRects(Kit::Rect(0, 0, 800, 600), Kit::Rect(0, 0, 800, 600));
        dialog.SetBounds(100, 100, 400, 200);
        // Only the dialog is added by hand; its buttons come into the manager along with it.
        manager.AddChild(&dialog);
    }
    // Runs before the members are destroyed, so the manager drops its pointer while the dialog
    // still exists.
    ~DialogFixture() { manager.RemoveChild(&dialog); }

    void Click(int x, int y)
    {
        manager.OnMouseMove(x, y);
        manager.OnMouseDown(x, y, 1);
        manager.OnMouseUp(x, y, 1);
    }
};

TEST(Dialog, TwoButtonsShareTheInnerWidth)
{
    DialogFixture f(2);
    ASSERT_NE(f.dialog.mNoButton, nullptr);
    const Kit::Rect top = f.dialog.mYesButton->GetBounds(), second = f.dialog.mNoButton->GetBounds();
    // With 24 pixels kept free on each side and 8 between the buttons, each is (400 - 48 - 8) / 2
    // = 172 wide. The second therefore starts at 124 + 172 + 8 = 304.
    EXPECT_EQ(top, Kit::Rect(124, 100 + 200 - 24 - 24, 172, 24));
    EXPECT_EQ(second, Kit::Rect(304, 252, 172, 24));
    EXPECT_EQ(f.dialog.mYesButton->mLabel, L"OK");
    EXPECT_EQ(f.dialog.mNoButton->mLabel, L"CANCEL");
    // The buttons are the dialog's siblings, above it.
    EXPECT_TRUE(f.manager.HasChild(f.dialog.mYesButton));
    EXPECT_TRUE(f.manager.IsLowerThan(&f.dialog, f.dialog.mNoButton));
    // Moving the dialog moves them.
    f.dialog.MoveTo(0, 0);
    EXPECT_EQ(f.dialog.mYesButton->GetBounds(), Kit::Rect(24, 152, 172, 24));
}

TEST(Dialog, ButtonResults)
{
    // In mode 1 the result is the name of the clicked button, and the listener hears a press and
    // then a click. In mode 3 the same spot at x 130 is the footer button: the result is a fixed
    // text and the listener hears nothing.
    struct Case
    {
        int mode;
        int x;
        const char* result;
        std::vector<std::string> calls;
    } const cases[] = {
        {1, 130, "ID_YES", {"Ask down ID_YES", "Ask clicked ID_YES"}},
        {1, 310, "ID_NO", {"Ask down ID_NO", "Ask clicked ID_NO"}},
        {3, 130, "0x7FFFFFFF", {}},
    };
    for (const Case& test : cases) {
        DialogFixture f(test.mode);
        // The buttons cover y from 252 to 275, so 260 hits them in both modes.
        f.Click(test.x, 260);
        EXPECT_EQ(f.dialog.mResult, test.result) << test.mode << " " << test.x;
        EXPECT_EQ(f.log.calls, test.calls) << test.mode << " " << test.x;
    }
}

TEST(Dialog, FooterModeHasOneFullWidthButtonCarryingTheFooter)
{
    DialogFixture f(3);
    // A dialog with a single button leaves this pointer null, so code handling both buttons must
    // check it first.
    EXPECT_EQ(f.dialog.mNoButton, nullptr);
    EXPECT_EQ(f.dialog.mYesButton->mName, "ID_FOOTER");
    EXPECT_EQ(f.dialog.mYesButton->mLabel, L"Footer");
    EXPECT_EQ(f.dialog.mYesButton->GetBounds(), Kit::Rect(124, 252, 352, 24));
}

TEST(Dialog, DraggingStopsWithEightPixelsOffScreen)
{
    DialogFixture f(0);
    f.manager.OnMouseMove(150, 150);
    f.manager.OnMouseDown(150, 150, 1);
    // The press took hold 50 pixels into the dialog, so an unlimited move would put it at -550. It
    // stops at -8, and the grip becomes 8, the distance from there to the screen's left edge. The
    // y grip stays 50 because that direction was not limited.
    f.manager.OnMouseMove(-500, 150);
    EXPECT_EQ(f.dialog.mX, -8);
    EXPECT_EQ(f.dialog.mY, 100);
    EXPECT_EQ(f.dialog.mDragMouseX, 8);
    EXPECT_EQ(f.dialog.mDragMouseY, 50);
    f.manager.OnMouseMove(2000, 2000);
    EXPECT_EQ(f.dialog.mX, 800 - 400 + 8);
    EXPECT_EQ(f.dialog.mY, 600 - 200 + 8);
    // The dialog stands at 408, and the last screen column, 799, is 391 pixels into it, which is
    // 400 - 9.
    EXPECT_EQ(f.dialog.mDragMouseX, 400 - 9);
    f.manager.OnMouseUp(2000, 2000, 1);
    EXPECT_FALSE(f.dialog.mDragging);
}

TEST(Dialog, RightClickOrDoubleClickStartsNoDrag)
{
    for (int code : {-1, 2, 3}) {
        DialogFixture f(0);
        f.manager.OnMouseMove(150, 150);
        f.manager.OnMouseDown(150, 150, code);
        EXPECT_FALSE(f.dialog.mDragging) << code;
        // The pointer moves 150 pixels each way, so a drag begun by mistake would show in the
        // dialog's position.
        f.manager.OnMouseMove(300, 300);
        EXPECT_EQ(f.dialog.mX, 100) << code;
    }
}

TEST(Dialog, PreferredHeight)
{
    widgettest::TestFont font;
    font.mAscentPadding = 2;
    font.mLineSpacingOffset = 3; // line spacing 13
    struct Case
    {
        const wchar_t* header;
        const wchar_t* footer;
        int mode;
        int height;
    } const cases[] = {
        {L"Title", L"", 0, 48 + 10 - 2},
        {L"", L"Footer", 0, 48 + 13},                 // no gap above a footer with nothing before it
        {L"Title", L"Footer", 0, 48 + 8 + 8 + 13},
        {L"Title", L"Footer", 3, 48 + 8 + 8 + 8 + 24}, // the footer is the button
        {L"", L"", 1, 48 + 8 + 24},
    };
    // The header line counts 10 - 2 = 8 and a footer line the full spacing of 13. A button row
    // adds 8 + 24, so in mode 3 the footer's 13 gives way to 32 and the height goes from 77 to 96.
    // The body text is empty in each case.
    for (const Case& test : cases) {
        Kit::Dialog dialog(nullptr, nullptr, "D", false, test.header, L"", test.footer, test.mode);
        dialog.SetHeaderFont(&font);
        dialog.SetLinesFont(&font);
        EXPECT_EQ(dialog.GetPreferredHeight(400), test.height) << test.mode;
    }
}

} // namespace
