// The multi-line text box: typing, Enter, the maximum length, wrapping, caret moves, scrolling with
// the caret, the wheel and the scroll bar (thumb dragged, track clicked), read-only boxes.
#include "appframework/TestFont.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/EditListener.h"
#include "duzeze/appframework/widgets/MultiLineEditWidget.h"

#include "platform/win/Clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kit::MultiLineEditWidget;

struct BoxLog : Kit::EditListener
{
    std::wstring entered;
    void OnEditEnter(std::string, std::wstring& text) override { entered = text; }
};

// A focused box at (10, 20) in an application's widget manager. The test font's characters are 6
// wide and its lines 10 apart: the text is 120 - 2 * 3 - 16 = 98 wide (16 characters a line) and
// (66 - 6) / 10 = 6 lines are seen at once.
struct MultiLineEditBox : ::testing::Test
{
    Kit::AppBase app;
    widgettest::TestFont font;
    BoxLog listener;
    MultiLineEditWidget box{"box", &listener};
    Kit::WidgetManager& manager = *app.mWidgetManager;

    MultiLineEditBox()
    {
        plat::SetClipboardText("");
        box.SetFont(&font);
        box.SetBounds(10, 20, 120, 66);
        manager.AddChild(&box);
        manager.SetFocusWidget(&box);
    }
    ~MultiLineEditBox() override { manager.RemoveChild(&box); }

    void Type(const std::wstring& text)
    {
        for (wchar_t ch : text)
            manager.OnKeyChar(ch);
    }
    // A key as the window reports it: the key-down, the control character some keys also type
    // (Enter 13, Backspace 8), the key-up.
    void Key(int key, bool ctrl = false)
    {
        if (ctrl) manager.OnKeyDown(0x11);
        manager.OnKeyDown(key);
        if (key == 0x0D || key == 0x08) manager.OnKeyChar(wchar_t(key));
        manager.OnKeyUp(key);
        if (ctrl) manager.OnKeyUp(0x11);
    }
    std::vector<std::wstring> Lines()
    {
        std::vector<std::wstring> lines;
        for (int32_t i = 0; i < box.GetLineCount(); ++i)
            lines.push_back(box.GetLineText(i));
        return lines;
    }
    // Mouse input at a point of the window (not of the box).
    void Press(int x, int y)
    {
        manager.OnMouseMove(x, y);
        manager.OnMouseDown(x, y, 1);
    }
    void DragTo(int x, int y) { manager.OnMouseMove(x, y); }
    void Release(int x, int y) { manager.OnMouseUp(x, y, 1); }
    std::wstring ManyLines(int count)
    {
        std::wstring text;
        for (int i = 0; i < count; ++i)
            text += L"line " + std::to_wstring(i) + L"\n";
        return text + L"end";
    }
};

TEST_F(MultiLineEditBox, EnterStartsANewLine)
{
    Type(L"first");
    Key(0x0D);
    Type(L"second");
    EXPECT_EQ(box.mString, L"first\nsecond");
    EXPECT_EQ(box.GetText(L"\r\n"), L"first\r\nsecond");
    EXPECT_EQ(box.GetLineCount(), 2);
    EXPECT_EQ(box.GetCaretLine(), 1);
    // Enter is a line end, not the listener's notice of a finished entry.
    EXPECT_EQ(listener.entered, L"");
}

TEST_F(MultiLineEditBox, EditingKeys)
{
    const struct
    {
        const wchar_t* text;
        int caret;
        int key;
        const wchar_t* result;
        int caretAfter;
    } cases[] = {
        {L"ab\ncd", 3, 0x08, L"abcd", 2},  // Backspace at a line's start joins it to the line above
        {L"ab\ncd", 2, 0x2E, L"abcd", 2},  // Delete at a line's end joins the next one
        {L"ab\ncd", 0, 0x08, L"ab\ncd", 0}, // nothing before the start
        {L"ab\ncd", 5, 0x2E, L"ab\ncd", 5}, // nothing after the end
        {L"abcd", 2, 0x0D, L"ab\ncd", 3},
    };
    for (const auto& c : cases) {
        box.SetText(c.text);
        box.mCursorPos = c.caret;
        Key(c.key);
        EXPECT_EQ(box.mString, c.result) << c.text << " key " << c.key;
        EXPECT_EQ(box.mCursorPos, c.caretAfter) << c.text << " key " << c.key;
    }
}

TEST_F(MultiLineEditBox, ControlCharactersAndBarsTypedAsCharacters)
{
    // Characters 13 and 10 typed alone add nothing (Enter's key-down makes the line end); a bar is
    // text like any other in a box.
    Type(std::wstring(L"a") + wchar_t(13) + wchar_t(10) + wchar_t(1) + L"|b");
    EXPECT_EQ(box.mString, L"a|b");
}

TEST_F(MultiLineEditBox, TheMaximumLengthHoldsForTypingEnterAndPasting)
{
    box.mMaxChars = 8191;
    Type(std::wstring(8195, L'x'));
    EXPECT_EQ(box.mString.size(), 8191u);
    EXPECT_EQ(box.mCursorPos, 8191);
    Key(0x0D);
    plat::SetClipboardText("more");
    Type(std::wstring(1, wchar_t(22)));
    EXPECT_EQ(box.mString, std::wstring(8191, L'x'));
    // Room made by Backspace takes as much of a paste as fits.
    Key(0x08);
    Key(0x08);
    Type(std::wstring(1, wchar_t(22)));
    EXPECT_EQ(box.mString, std::wstring(8189, L'x') + L"mo");
}

TEST_F(MultiLineEditBox, PasteKeepsLineEnds)
{
    plat::SetClipboardText("one\r\ntwo\rthree\nfour");
    Type(std::wstring(1, wchar_t(22)));
    EXPECT_EQ(box.mString, L"one\ntwo\nthree\nfour");
    EXPECT_EQ(box.mCursorPos, int32_t(box.mString.size()));
}

TEST_F(MultiLineEditBox, LongLinesWrapAtBlanks)
{
    const struct
    {
        const wchar_t* text;
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"aaaa bbbb cccc dddd", {L"aaaa bbbb cccc ", L"dddd"}},
        // 16 characters fit exactly; the 17th breaks without a blank.
        {L"abcdefghijklmnop", {L"abcdefghijklmnop"}},
        {L"abcdefghijklmnopq", {L"abcdefghijklmnop", L"q"}},
        {L"x\n\ny", {L"x", L"", L"y"}},
        {L"", {L""}},
    };
    for (const auto& c : cases) {
        box.SetText(c.text);
        EXPECT_EQ(Lines(), c.lines) << c.text;
    }
    // End on a line broken after a blank stops before the blank; Home goes to the line's start.
    box.SetText(L"aaaa bbbb cccc dddd");
    Key(0x23);
    EXPECT_EQ(box.mCursorPos, 14);
    Key(0x28);
    EXPECT_EQ(box.GetCaretLine(), 1);
    Key(0x24);
    EXPECT_EQ(box.mCursorPos, 15);
}

TEST_F(MultiLineEditBox, UpAndDownKeepTheColumn)
{
    box.SetText(L"abcdef\nab\nabcdef");
    box.mCursorPos = 5;
    Key(0x28);
    EXPECT_EQ(box.mCursorPos, 9); // end of the short line
    Key(0x28);
    EXPECT_EQ(box.mCursorPos, 15); // back to the column of the first line
    Key(0x26);
    Key(0x26);
    EXPECT_EQ(box.mCursorPos, 5);
    Key(0x23, true);
    EXPECT_EQ(box.mCursorPos, 16);
    Key(0x24, true);
    EXPECT_EQ(box.mCursorPos, 0);
}

TEST_F(MultiLineEditBox, TheCaretIsKeptInView)
{
    box.SetText(ManyLines(20));
    EXPECT_EQ(box.GetVisibleLines(), 6);
    EXPECT_EQ(box.GetLineCount(), 21);
    for (int i = 0; i < 8; ++i)
        Key(0x28);
    EXPECT_EQ(box.GetCaretLine(), 8);
    EXPECT_EQ(box.GetTopLine(), 3);
    Key(0x23, true);
    EXPECT_EQ(box.GetTopLine(), 15);
    Key(0x24, true);
    EXPECT_EQ(box.GetTopLine(), 0);
}

TEST_F(MultiLineEditBox, TheWheelScrollsThreeLinesANotchWithinTheText)
{
    box.SetText(ManyLines(20));
    const struct
    {
        int delta, top;
    } steps[] = {{-1, 3}, {-2, 9}, {-9, 15}, {1, 12}, {9, 0}};
    for (const auto& step : steps) {
        manager.OnMouseWheel(step.delta);
        EXPECT_EQ(box.GetTopLine(), step.top) << step.delta;
    }
}

TEST_F(MultiLineEditBox, TheThumbIsDraggedAlongTheTrack)
{
    box.SetText(ManyLines(20));
    const Kit::Rect track = box.GetTrackRect();
    EXPECT_EQ(track.mX, 120 - 1 - 16);
    EXPECT_EQ(track.mHeight, 64);
    Kit::Rect thumb = box.GetThumbRect();
    // 6 of 21 lines: the thumb is 64 * 6 / 21 = 18 long, at the track's top.
    EXPECT_EQ(thumb.mHeight, 18);
    EXPECT_EQ(thumb.mY, 1);
    // Grabbed 5 pixels into the thumb and dragged to the track's end: the last page shows.
    const int x = 10 + thumb.mX + 4, y = 20 + thumb.mY + 5;
    Press(x, y);
    DragTo(x, y + 200);
    EXPECT_EQ(box.GetTopLine(), 15);
    EXPECT_EQ(box.GetThumbRect().mY, 1 + 64 - 18);
    // Half-way down the travel of 46 pixels is line 15 * 23 / 46, rounded: 8.
    DragTo(x, y + 23);
    EXPECT_EQ(box.GetTopLine(), 8);
    // 10 pixels down is line 150 / 46 = 3.3: the nearer line, 3, not the next one.
    DragTo(x, y + 10);
    EXPECT_EQ(box.GetTopLine(), 3);
    DragTo(x, y - 50);
    EXPECT_EQ(box.GetTopLine(), 0);
    Release(x, y - 50);
    // Released, moving the mouse scrolls nothing.
    DragTo(x, y + 100);
    EXPECT_EQ(box.GetTopLine(), 0);
    // The caret did not move for the scroll bar.
    EXPECT_EQ(box.mCursorPos, 0);
}

TEST_F(MultiLineEditBox, TheTrackScrollsAPageAndTheTextPlacesTheCaret)
{
    box.SetText(ManyLines(20));
    const int x = 10 + box.GetTrackRect().mX + 8;
    Press(x, 20 + 60);
    Release(x, 20 + 60);
    EXPECT_EQ(box.GetTopLine(), 6);
    Press(x, 20 + 2);
    Release(x, 20 + 2);
    EXPECT_EQ(box.GetTopLine(), 0);
    // A click into the text: the third line shown, after its second character.
    Press(10 + 3 + 13, 20 + 3 + 25);
    Release(10 + 3 + 13, 20 + 3 + 25);
    EXPECT_EQ(box.GetCaretLine(), 2);
    EXPECT_EQ(box.mCursorPos, 14 + 2);
}

TEST_F(MultiLineEditBox, AShortTextHasAFullThumbThatDoesNotMove)
{
    box.SetText(L"one\ntwo");
    const Kit::Rect thumb = box.GetThumbRect();
    EXPECT_EQ(thumb.mHeight, 64);
    Press(10 + thumb.mX + 2, 20 + 10);
    DragTo(10 + thumb.mX + 2, 20 + 60);
    Release(10 + thumb.mX + 2, 20 + 60);
    EXPECT_EQ(box.GetTopLine(), 0);
}

TEST_F(MultiLineEditBox, AReadOnlyBoxScrollsButDoesNotChange)
{
    box.mReadOnly = true;
    box.SetText(ManyLines(20));
    const std::wstring text = box.mString;
    Type(L"abc");
    Key(0x0D);
    Key(0x08);
    Key(0x2E);
    plat::SetClipboardText("x");
    Type(std::wstring(1, wchar_t(22)));
    EXPECT_EQ(box.mString, text);
    Key(0x22);
    EXPECT_EQ(box.GetTopLine(), 6);
}

} // namespace
