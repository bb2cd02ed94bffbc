// The edit field: typing, undo, the clipboard keys, word moves and selection, limits and refusals.
#include "appframework/TestFont.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/EditListener.h"
#include "duzeze/appframework/widgets/EditWidget.h"

#include "platform/win/Clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct EditLog : Kit::EditListener
{
    std::wstring refuseTextWith;
    std::wstring entered;
    void OnEditEnter(std::string, std::wstring& text) override { entered = text; }
    bool AcceptText(std::string, std::wstring& text) override
    {
        return refuseTextWith.empty() || text.find(refuseTextWith) == std::wstring::npos;
    }
};

// A focused 200-pixel field in an application's widget manager; the clipboard starts empty.
struct EditFixture : ::testing::Test
{
    Kit::AppBase app;
    widgettest::TestFont font;
    EditLog listener;
    Kit::EditWidget edit{"name", &listener};
    Kit::WidgetManager& manager = *app.mWidgetManager;

    EditFixture()
    {
        plat::SetClipboardText("");
        edit.SetFont(&font);
        edit.SetBounds(0, 0, 200, 20);
        manager.AddChild(&edit);
        manager.SetFocusWidget(&edit);
    }
    ~EditFixture() override
    {
        manager.RemoveChild(&edit);
    }

    void Type(const std::wstring& text)
    {
        for (wchar_t ch : text)
            manager.OnKeyChar(ch);
    }
    // A key as the window layer reports it, with modifiers held around it.
    void Key(int key, bool ctrl = false, bool shift = false)
    {
        if (ctrl)
            manager.OnKeyDown(0x11);
        if (shift)
            manager.OnKeyDown(0x10);
        manager.OnKeyDown(key);
        manager.OnKeyUp(key);
        if (shift)
            manager.OnKeyUp(0x10);
        if (ctrl)
            manager.OnKeyUp(0x11);
    }
    // Ctrl+letter: the letter's key-down, then its control character.
    void Ctrl(char letter)
    {
        manager.OnKeyDown(0x11);
        manager.OnKeyDown(letter);
        manager.OnKeyChar(wchar_t(letter - 'A' + 1));
        manager.OnKeyUp(letter);
        manager.OnKeyUp(0x11);
    }
    void Select(const std::wstring& text, int from, int to)
    {
        edit.SetText(text);
        edit.mHilitePos = from;
        edit.mCursorPos = to;
    }
};

TEST_F(EditFixture, TextIsCentredFourPixelsInOnTheMiddleBaseline)
{
    // "abc" is 18 pixels wide: (200 - 18) / 2 + 4 = 95 across; (20 - 10) / 2 + 8 = 13 down. The
    // marked copy is drawn at the same place.
    edit.SetText(L"abc");
    Kit::MemoryImage screen;
    screen.CreateBlank(200, 20);
    Kit::Graphics g(&screen);
    edit.OnDraw(&g);
    using Drawn = widgettest::TestFont::Drawn;
    EXPECT_EQ(static_cast<widgettest::TestFont*>(edit.mFont)->drawn,
              (std::vector<Drawn>{{L"abc", 95, 13}, {L"abc", 95, 13}}));
}

TEST_F(EditFixture, UndoThenRedo)
{
    Type(L"abc");
    Ctrl('Z');
    EXPECT_EQ(edit.mString, L"");
    Ctrl('Z');
    EXPECT_EQ(edit.mString, L"abc");
}

TEST_F(EditFixture, TypingAndTheBackspacesThatFollowAreOneUndoStep)
{
    Type(L"abcd");
    Key(0x08);
    Key(0x08);
    EXPECT_EQ(edit.mString, L"ab");
    Ctrl('Z');
    EXPECT_EQ(edit.mString, L"");
}

TEST_F(EditFixture, CopyKeepsTheSelectionAndCutRemovesIt)
{
    Select(L"hello", 1, 4);
    Ctrl('C');
    EXPECT_EQ(plat::GetClipboardText(), "ell");
    EXPECT_EQ(edit.mString, L"hello");
    EXPECT_EQ(edit.mHilitePos, 1);
    EXPECT_EQ(edit.mCursorPos, 4);
    Ctrl('X');
    EXPECT_EQ(edit.mString, L"ho");
    EXPECT_EQ(edit.mCursorPos, 1);
    EXPECT_EQ(edit.mHilitePos, -1);
    Ctrl('Z');
    EXPECT_EQ(edit.mString, L"hello");
}

TEST_F(EditFixture, PasteStopsAtTheFirstLineBreakAndReplacesTheSelection)
{
    plat::SetClipboardText("ab\ncd");
    Ctrl('V');
    EXPECT_EQ(edit.mString, L"ab");
    EXPECT_EQ(edit.mCursorPos, 2);
    Select(L"xyz", 1, 2);
    plat::SetClipboardText("Q\r\nR");
    Ctrl('V');
    EXPECT_EQ(edit.mString, L"xQz");
}

TEST_F(EditFixture, MaximumLength)
{
    edit.mMaxChars = 8;
    Type(L"123456789");
    EXPECT_EQ(edit.mString, L"12345678");
    EXPECT_EQ(edit.mCursorPos, 8);
}

TEST_F(EditFixture, BarIsRefusedWhenTypedAndKeptWhenPasted)
{
    Type(L"a|b");
    EXPECT_EQ(edit.mString, L"ab");
    plat::SetClipboardText("|x|");
    Ctrl('V');
    EXPECT_EQ(edit.mString, L"ab|x|");
}

TEST_F(EditFixture, ControlCharactersAreNeverInsertedEvenWithAWidth)
{
    widgettest::TestFont wide(true);
    edit.SetFont(&wide);
    Type(std::wstring(L"a") + wchar_t(0) + wchar_t(1) + wchar_t(27) + wchar_t(0x7F) + L"b");
    EXPECT_EQ(edit.mString, L"ab");
    plat::SetClipboardText("c\td");
    Ctrl('V');
    EXPECT_EQ(edit.mString, L"abcd");
    // Keys other than letters pass character 0 to the editing step.
    Key(0x20);
    Key(0x31);
    EXPECT_EQ(edit.mString, L"abcd");
}

TEST_F(EditFixture, WordMoves)
{
    struct Case
    {
        int start, key, end;
    } const cases[] = {{0, 0x27, 3}, {5, 0x25, 3}, {3, 0x27, 5}, {2, 0x25, 0}};
    for (const Case& test : cases) {
        edit.SetText(L"ab cd");
        edit.mHilitePos = -1;
        edit.mCursorPos = test.start;
        Key(test.key, true);
        EXPECT_EQ(edit.mCursorPos, test.end) << test.start << " key " << test.key;
    }
}

TEST_F(EditFixture, ShiftHomeSelectsAndLeftCollapsesToTheStart)
{
    Type(L"abc");
    Key(0x24, false, true);
    EXPECT_EQ(edit.mHilitePos, 3);
    EXPECT_EQ(edit.mCursorPos, 0);
    Key(0x25);
    EXPECT_EQ(edit.mCursorPos, 0);
    EXPECT_EQ(edit.mHilitePos, -1);
}

TEST_F(EditFixture, SetTextSelectsEverythingSoTypingReplacesIt)
{
    edit.SetText(L"xyz", false);
    Type(L"q");
    EXPECT_EQ(edit.mString, L"q");
}

TEST_F(EditFixture, WordSelectionAroundTheCaret)
{
    struct Case
    {
        int caret, anchor, end;
    } const cases[] = {{1, 0, 2}, {2, 0, 5}, {4, 3, 5}};
    for (const Case& test : cases) {
        edit.mString = L"ab cd";
        edit.mCursorPos = test.caret;
        edit.mHilitePos = -1;
        edit.SelectWordAtCaret();
        EXPECT_EQ(edit.mHilitePos, test.anchor) << test.caret;
        EXPECT_EQ(edit.mCursorPos, test.end) << test.caret;
    }
}

TEST_F(EditFixture, RefusedTextUndoesTheStep)
{
    listener.refuseTextWith = L"x";
    Type(L"axb");
    EXPECT_EQ(edit.mString, L"ab");
    Key(0x0D);
    EXPECT_EQ(listener.entered, L"ab");
}

TEST_F(EditFixture, ClickLeftOfTheFirstVisibleCharacterGoesToTheStart)
{
    edit.SetText(L"abcdefghij");
    edit.mLeftPos = 4;
    // Characters are 6 wide: the middle of the first visible one is at 3, plus 5.
    EXPECT_EQ(edit.GetCharIndexAtX(7, 0), 0);
    EXPECT_EQ(edit.GetCharIndexAtX(8, 0), 5);
    manager.OnMouseMove(2, 5);
    manager.OnMouseDown(2, 5, 1);
    manager.OnMouseUp(2, 5, 1);
    EXPECT_EQ(edit.mCursorPos, 0);
    EXPECT_EQ(edit.mLeftPos, 0);
}

TEST_F(EditFixture, TheCaretBlinksEvery41Updates)
{
    // Focus shows the caret; the 41st update after that hides it and marks the field for drawing,
    // the next 41 show it again.
    ASSERT_TRUE(edit.mShowingCursor);
    const auto run = [&](int updates) {
        std::string shown;
        for (int i = 0; i < updates; ++i) {
            edit.mDirty = false;
            edit.OnUpdate();
            shown += edit.mShowingCursor ? (edit.mDirty ? 'S' : 's') : (edit.mDirty ? 'H' : 'h');
        }
        return shown;
    };
    EXPECT_EQ(run(82), std::string(40, 's') + "H" + std::string(40, 'h') + "S");
    // A caret move shows it again and starts the count anew.
    run(20);
    Type(L"a");
    EXPECT_TRUE(edit.mShowingCursor);
    EXPECT_EQ(run(41), std::string(40, 's') + "H");
    run(10);
    Key(0x24); // Home
    EXPECT_TRUE(edit.mShowingCursor);
    EXPECT_EQ(run(41), std::string(40, 's') + "H");
    // Without focus it neither shows nor blinks.
    manager.SetFocusWidget(nullptr);
    EXPECT_FALSE(edit.mShowingCursor);
    EXPECT_EQ(run(100), std::string(100, 'h'));
    // Focus again shows it at once, with the count started anew.
    manager.SetFocusWidget(&edit);
    EXPECT_EQ(run(41), std::string(40, 's') + "H");
}

TEST_F(EditFixture, TypedCharactersStopAtTheApplicationsHighestCode)
{
    // The code is the character's code in the program's code page: with wide edit characters up
    // to 255 (Cyrillic, the euro sign at 0x88), else up to 127; characters the code page lacks
    // are never typed in.
    struct Case
    {
        wchar_t ch;
        bool wide, narrow;
    };
    const Case cases[] = {
        {L'A', true, true},         {L'~', true, true},
        {L'\x0416', true, false},   // Ж, 0xC6
        {L'\x044F', true, false},   // я, 0xFF
        {L'\x20AC', true, false},   // €, 0x88
        {L'\x00A0', true, false},   // no-break space, 0xA0
        {L'\x00C9', false, false},  // É: not in the code page
        {L'\x4E2D', false, false},
    };
    for (const bool wide : {true, false}) {
        app.mWideEditChars = wide;
        EXPECT_EQ(app.GetHighestEditCharCode(), wide ? 255 : 127);
        for (const Case& c : cases) {
            edit.SetText(L"");
            Type(std::wstring(1, c.ch));
            EXPECT_EQ(edit.mString, (wide ? c.wide : c.narrow) ? std::wstring(1, c.ch) : L"")
                << int(c.ch) << (wide ? " wide" : " narrow");
        }
    }
    app.mWideEditChars = true;
}

TEST(EditWidget, NoListenerAcceptsEverything)
{
    Kit::AppBase app;
    widgettest::TestFont font;
    Kit::EditWidget edit("name", nullptr);
    edit.SetFont(&font);
    edit.SetBounds(0, 0, 100, 20);
    app.mWidgetManager->AddChild(&edit);
    app.mWidgetManager->SetFocusWidget(&edit);
    app.mWidgetManager->OnKeyChar(L'z');
    app.mWidgetManager->OnKeyDown(0x0D);
    EXPECT_EQ(edit.mString, L"z");
    app.mWidgetManager->RemoveChild(&edit);
}

} // namespace
