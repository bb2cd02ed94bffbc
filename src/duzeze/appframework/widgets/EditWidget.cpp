// The framework's one-line text field.
#include "duzeze/appframework/widgets/EditWidget.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/display/SysFont.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/widgets/EditListener.h"
#include "duzeze/appframework/widgets/WidgetHost.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include "platform/sys/TextCodec.h"
#include "platform/win/VirtualKeys.h"

#include <algorithm>
#include <cstdlib>

namespace Kit {
namespace {

// NUL and control characters are never inserted, whatever width a font gives them.
bool IsControlChar(wchar_t ch)
{
    // 0x7F is DEL and 0x80 to 0x9F are the C1 controls; a no-break space (0xA0) passes this test.
    return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}

// Whether the character's code in the program's code page is within the host's limit (a
// character the code page lacks has none).
bool WithinEditCharLimit(wchar_t ch, const WidgetManager* manager)
{
    const int code = plat::WideCharToCp1251(ch);
    // Without a manager or a host the limit is 255, the top of a single-byte code page.
    const int highest = manager && manager->mApp ? manager->mApp->GetHighestEditCharCode() : 255;
    return code >= 0 && code <= highest;
}

} // namespace

EditWidget::EditWidget(const std::string& name, EditListener* listener) : mEditListener(listener)
{
    mName = name;
    static const int32_t colours[][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    SetColourTable(colours, 5);
}

EditWidget::~EditWidget()
{
    delete mFont;
}

bool EditWidget::HasSelection() const
{
    return mHilitePos != -1 && mHilitePos != mCursorPos;
}

bool EditWidget::KeyHeld(int32_t key) const
{
    // A field without a manager sees keys as up. The key indexes the table unchecked, so it must
    // be a valid key code.
    return mManager && mManager->mKeyDown[key];
}

void EditWidget::SetAppCursor(int32_t kind)
{
    if (mManager && mManager->mApp)
        mManager->mApp->SetCursor(kind);
}

void EditWidget::EnsureFont()
{
    // A default font made while detached gets no image services and is kept after attaching, since
    // only a null mFont is filled in.
    if (!mFont)
        mFont = KIT_NEW SysFont(mManager && mManager->mApp ? mManager->mApp->GetImageServices() : nullptr, "Arial Unicode MS", 10, 0, false,
                                      false, false);
}

int32_t EditWidget::PrefixWidth(int32_t n)
{
    // Without a font the width is 0, so callers that need real widths run EnsureFont first. A
    // count past the end measures the whole text.
    if (!mFont || n <= 0)
        return 0;
    return mFont->MeasureString(mString.substr(0, size_t(std::min<int32_t>(n, int32_t(mString.size())))));
}

void EditWidget::SetFont(Font* font, Font*)
{
    // The caller keeps its own font. Null just drops the current one, and EnsureFont makes the
    // default at the next draw or edit.
    delete mFont;
    mFont = font ? font->Clone() : nullptr;
}

// The caret goes to the end and the other end of the selection to 0; for an empty text the two are
// equal, which counts as no selection. mMaxChars is not applied here: the next key that ProcessKey
// handles cuts a text that is too long.
void EditWidget::SetText(const std::wstring& text, bool showStart)
{
    mString = text;
    mCursorPos = int32_t(mString.size());
    mHilitePos = 0;
    if (showStart)
        mLeftPos = 0;
    else
        ScrollToCaret(true);
    Invalidate();
}

bool EditWidget::IsWordChar(wchar_t ch)
{
    // 0x0410 to 0x044F runs from А to я; Ё (0x0401) and ё (0x0451) lie outside that range and end
    // a word.
    return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || (ch >= L'0' && ch <= L'9') ||
           (ch >= 0x0410 && ch <= 0x044F) || ch == L'_';
}

int32_t EditWidget::GetCharIndexAtX(int32_t x, int32_t)
{
    EnsureFont();
    int32_t result = 0;
    if (!mFont)
        return result;
    const int32_t length = int32_t(mString.size());
    for (int32_t i = mLeftPos; i < length; ++i) {
        const int32_t a = mFont->MeasureString(mString.substr(size_t(mLeftPos), size_t(i - mLeftPos)));
        const int32_t b = mFont->MeasureString(mString.substr(size_t(mLeftPos), size_t(i - mLeftPos + 1)));
        // The caret passes a character once x reaches its middle plus 5. With characters 10 wide
        // and nothing scrolled off, x = 9 gives 0, x = 10 gives 1 and x = 20 gives 2.
        if (x >= (a + b) / 2 + 5)
            result = i + 1;
    }
    return result;
}

void EditWidget::ScrollToCaret(bool fast)
{
    const int32_t step = fast ? 10 : 1;
    // This needs no font, so it also brings back a position left over from a longer text. In fast
    // mode, with the caret at 3, a position of 15 goes to 5 and then to 0.
    while (mCursorPos < mLeftPos) {
        mLeftPos = std::max(0, mLeftPos - step);
        Invalidate();
    }
    if (!mFont)
        return;
    const int32_t length = int32_t(mString.size());
    // The 8 pixels are the 4 that OnDraw leaves on either side. A field not yet wider than that
    // does not scroll right at all.
    while (mWidth - 8 > 0 && PrefixWidth(mCursorPos) - PrefixWidth(mLeftPos) >= mWidth - 8) {
        const int32_t next = std::min(mLeftPos + step, length - 1);
        // The position stops at the last character; without this exit a field narrower than one
        // character would loop for ever.
        if (next <= mLeftPos)
            break;
        mLeftPos = next;
        Invalidate();
    }
}

// Leaves mHilitePos at the word's start and the caret just past its end. In "ab cd" with the caret
// at 1 they become 0 and 2, which selects "ab". With the caret at the end of the text nothing
// changes.
void EditWidget::SelectWordAtCaret()
{
    const int32_t length = int32_t(mString.size());
    if (mCursorPos >= length)
        return;
    mHilitePos = mCursorPos;
    while (mHilitePos > 0 && IsWordChar(mString[size_t(mHilitePos - 1)]))
        --mHilitePos;
    while (mCursorPos < length - 1 && IsWordChar(mString[size_t(mCursorPos + 1)]))
        ++mCursorPos;
    if (mCursorPos < length)
        ++mCursorPos;
}

void EditWidget::ProcessKey(int32_t key, wchar_t ch)
{
    if (key == int32_t(plat::VK_SHIFT) || key == int32_t(plat::VK_CONTROL))
        return;
    EnsureFont();
    const bool shift = KeyHeld(plat::VK_SHIFT);
    const bool ctrl = KeyHeld(plat::VK_CONTROL);
    // The anchor has to be set before the caret moves, so that Shift with an arrow key selects
    // from the old caret position.
    if (shift && mHilitePos == -1)
        mHilitePos = mCursorPos;
    const std::wstring oldString = mString;
    const int32_t oldCursor = mCursorPos;
    const int32_t oldHilite = mHilitePos;
    bool clearSelection = !shift;
    bool recordUndo = false;
    // With no selection low may be -1, so low and high are used only after HasSelection. length is
    // the length before the edit.
    const int32_t low = std::min(mCursorPos, mHilitePos);
    const int32_t high = std::max(mCursorPos, mHilitePos);
    const int32_t length = int32_t(mString.size());

    // Ctrl+C, Ctrl+X, Ctrl+V and Ctrl+Z arrive as the characters 3, 24, 22 and 26; OnKeyDown keeps
    // the letter keys themselves out of here.
    if (ch == 3 || ch == 24) {
        if (HasSelection()) {
            const std::wstring selected = mString.substr(size_t(low), size_t(high - low));
            if (mManager && mManager->mApp)
                mManager->mApp->CopyToClipboard(ToNarrow(selected));
            if (ch == 3) {
                clearSelection = false;
            } else {
                mString.erase(size_t(low), size_t(high - low));
                mCursorPos = low;
                mHilitePos = -1;
                recordUndo = true;
            }
        }
    } else if (ch == 22) {
        std::wstring clip;
        if (mManager && mManager->mApp)
            clip = ToWide(mManager->mApp->GetClipboardText());
        // Only the first line is pasted: "ab", a line break and "cd" give "ab". With no line break
        // find_first_of returns npos and substr keeps everything.
        clip = clip.substr(0, clip.find_first_of(L"\r\n"));
        std::wstring kept;
        for (wchar_t c : clip)
            if (!IsControlChar(c) && mFont && mFont->MeasureChar(c) != 0 &&
                (!mEditListener || mEditListener->AcceptChar(mName, c)))
                kept += c;
        if (!clip.empty()) {
            if (HasSelection()) {
                mString.erase(size_t(low), size_t(high - low));
                mCursorPos = low;
                mHilitePos = -1;
            }
            mString.insert(size_t(mCursorPos), kept);
            mCursorPos += int32_t(kept.size());
            recordUndo = true;
        }
    } else if (ch == 26) {
        // Swapping instead of copying makes a second Ctrl+Z redo what the first one undid.
        // recordUndo stays false, or the swapped-out state would be overwritten below.
        mLastModifyIdx = -1;
        std::swap(mString, mUndoString);
        std::swap(mCursorPos, mUndoCursor);
        std::swap(mHilitePos, mUndoHilitePos);
        clearSelection = false;
    } else if (key == int32_t(plat::VK_LEFT)) {
        if (ctrl) {
            // Skips separators, then the word before them: in "foo bar" the caret goes from 7 to 4
            // and from there to 0.
            while (mCursorPos > 0 && !IsWordChar(mString[size_t(mCursorPos - 1)]))
                --mCursorPos;
            while (mCursorPos > 0 && IsWordChar(mString[size_t(mCursorPos - 1)]))
                --mCursorPos;
        } else if (HasSelection() && !shift) {
            mCursorPos = low;
        } else {
            // This may give -1, as may Backspace at the start, and Right may go past the end; the
            // clamp after the branches puts the caret back in range.
            --mCursorPos;
        }
    } else if (key == int32_t(plat::VK_RIGHT)) {
        if (ctrl) {
            // Both loops look one character ahead, and the increment below makes the last step: in
            // "foo bar" the caret goes from 0 to 2, then 3, and ends at 4.
            while (mCursorPos < length - 1 && IsWordChar(mString[size_t(mCursorPos + 1)]))
                ++mCursorPos;
            while (mCursorPos < length - 1 && !IsWordChar(mString[size_t(mCursorPos + 1)]))
                ++mCursorPos;
        }
        if (HasSelection() && !shift)
            mCursorPos = high;
        else
            ++mCursorPos;
    } else if (key == int32_t(plat::VK_BACK)) {
        if (!mString.empty()) {
            if (HasSelection()) {
                mString.erase(size_t(low), size_t(high - low));
                mCursorPos = low;
                mHilitePos = -1;
                recordUndo = true;
            } else {
                if (mCursorPos > 0)
                    mString.erase(size_t(mCursorPos - 1), 1);
                --mCursorPos;
                mHilitePos = -1;
                // Backspacing from 4 moves the caret to 3 and stores 2. The next Backspace lands
                // on 2 and records nothing, so one undo brings both characters back.
                if (mCursorPos != mLastModifyIdx)
                    recordUndo = true;
                mLastModifyIdx = mCursorPos - 1;
            }
        }
    } else if (key == int32_t(plat::VK_DELETE)) {
        if (!mString.empty()) {
            if (HasSelection()) {
                mString.erase(size_t(low), size_t(high - low));
                mCursorPos = low;
                mHilitePos = -1;
                recordUndo = true;
            } else {
                if (mCursorPos < length)
                    mString.erase(size_t(mCursorPos), 1);
                if (mCursorPos != mLastModifyIdx)
                    recordUndo = true;
                mLastModifyIdx = mCursorPos;
            }
        }
    } else if (key == int32_t(plat::VK_HOME)) {
        mCursorPos = 0;
    } else if (key == int32_t(plat::VK_END)) {
        mCursorPos = length;
    } else if (key == int32_t(plat::VK_RETURN)) {
        if (mEditListener)
            mEditListener->OnEditEnter(mName, mString);
    } else if (ch == L'|') {
        // Typed bars are refused; pasted ones are kept.
    } else {
        // The listener comes last and is asked only about characters that passed the other tests.
        const bool accepted = !IsControlChar(ch) && WithinEditCharLimit(ch, mManager) && mFont &&
                              mFont->MeasureString(std::wstring(1, ch)) > 0 &&
                              (!mEditListener || mEditListener->AcceptChar(mName, ch));
        if (accepted) {
            if (HasSelection()) {
                mString.erase(size_t(low), size_t(high - low));
                mCursorPos = low;
                mHilitePos = -1;
                recordUndo = true;
            } else {
                // A character typed at 5 stores 5, so one typed next at 6 continues the run.
                // Typing elsewhere starts a new undo step.
                if (mCursorPos != mLastModifyIdx + 1)
                    recordUndo = true;
                mLastModifyIdx = mCursorPos;
                // Shift set an anchor at the old caret; left there, it would select the capital
                // letter just typed.
                mHilitePos = -1;
            }
            mString.insert(size_t(std::clamp(mCursorPos, 0, int32_t(mString.size()))), 1, ch);
            ++mCursorPos;
            ScrollToCaret(false);
        } else {
            // Key-downs without an editing action also end here with ch 0. Keeping the selection
            // lets the character that follows, a digit for example, replace it.
            clearSelection = false;
        }
    }

    // The cut is made at the end of the text, not at the caret: with a limit of 3, typing x after
    // the a of "abc" gives "axb".
    if (mMaxChars >= 0 && int32_t(mString.size()) > mMaxChars)
        mString.resize(size_t(mMaxChars));
    mCursorPos = std::clamp(mCursorPos, 0, int32_t(mString.size()));
    if (mCursorPos != oldCursor) {
        mBlinkAcc = 0;
        mShowingCursor = true;
    }
    ScrollToCaret(true);
    if (clearSelection || mHilitePos == mCursorPos)
        mHilitePos = -1;
    // Asked after plain caret moves as well. A refusal puts text, caret and anchor back together
    // and leaves the undo state alone.
    if (mEditListener && !mEditListener->AcceptText(mName, mString)) {
        mString = oldString;
        mCursorPos = oldCursor;
        mHilitePos = oldHilite;
    } else if (recordUndo) {
        mUndoString = oldString;
        mUndoCursor = oldCursor;
        mUndoHilitePos = oldHilite;
    }
    Invalidate();
}

void EditWidget::OnKeyDown(int32_t key)
{
    // The letter keys A to Z are left to OnChar, so AcceptKey is not asked about them; the base
    // class is told of each key either way.
    if (key < 0x41 || key > 0x5A) {
        if (!mEditListener || mEditListener->AcceptKey(mName, key))
            ProcessKey(key, 0);
    }
    Widget::OnKeyDown(key);
}

void EditWidget::OnChar(wchar_t ch)
{
    ProcessKey(0, ch);
    Widget::OnChar(ch);
}

void EditWidget::OnFocusGained()
{
    Widget::OnFocusGained();
    // The system caret that marks where input goes is a tablet feature with nothing to do here.
    mShowingCursor = true;
    mBlinkAcc = 0;
    Invalidate();
}

void EditWidget::OnFocusLost()
{
    Widget::OnFocusLost();
    mShowingCursor = false;
    Invalidate();
}

void EditWidget::OnUpdate()
{
    Widget::OnUpdate();
    if (!mHasFocus)
        return;
    // The caret flips on every 41st update; ProcessKey restarts the count when the caret moves, so
    // it stays visible while moving.
    if (++mBlinkAcc > 40) {
        Invalidate();
        mBlinkAcc = 0;
        mShowingCursor = !mShowingCursor;
    }
}

void EditWidget::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::SetBounds(x, y, width, height);
    ScrollToCaret(false);
}

bool EditWidget::AcceptsFocus()
{
    return true;
}

void EditWidget::Invalidate()
{
    // The qualified call matters: a plain Invalidate() would call this override again without end.
    if (GetColourEntry(0).mAlpha == 255)
        Widget::Invalidate();
    else
        InvalidateFully();
}

void EditWidget::OnMouseEnter()
{
    SetAppCursor(CURSOR_TEXT);
}

void EditWidget::OnMouseLeave()
{
    SetAppCursor(CURSOR_POINTER);
}

void EditWidget::OnMouseDown(int32_t x, int32_t y, int32_t, int32_t clickCount)
{
    mHilitePos = -1;
    mCursorPos = GetCharIndexAtX(x, y);
    if (clickCount > 1) {
        mSelectingWords = true;
        SelectWordAtCaret();
    }
    Invalidate();
    ScrollToCaret(false);
}

void EditWidget::OnMouseDrag(int32_t x, int32_t y)
{
    // The first drag step fixes the anchor where the button went down; later steps move only the
    // caret.
    if (mHilitePos == -1)
        mHilitePos = mCursorPos;
    mCursorPos = GetCharIndexAtX(x, y);
    Invalidate();
    ScrollToCaret(false);
}

void EditWidget::OnMouseUp(int32_t x, int32_t y, int32_t, int32_t)
{
    if (mHilitePos == mCursorPos)
        mHilitePos = -1;
    // After a double click the word is chosen again at the point of release, which replaces
    // whatever a drag had marked.
    if (mSelectingWords) {
        mHilitePos = -1;
        mCursorPos = GetCharIndexAtX(x, y);
        mSelectingWords = false;
        SelectWordAtCaret();
    }
    Invalidate();
}

void EditWidget::OnDraw(Graphics* g)
{
    EnsureFont();
    if (mDrawBackground) {
        g->SetColor(GetColourEntry(0));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    if (mFont) {
        // substr throws when its start lies past the end, hence the limit on mLeftPos.
        const std::wstring visible = mString.substr(size_t(std::min<int32_t>(mLeftPos, int32_t(mString.size()))));
        const int32_t fontHeight = mFont->GetHeight();
        const int32_t x0 = (mWidth - mFont->MeasureString(visible)) / 2;
        const int32_t baseline = (mHeight - fontHeight) / 2 + mFont->GetAscent();

        Graphics text(*g);
        text.ClipRect(4, 0, mWidth - 8, mHeight);
        text.SetFont(mFont);
        text.SetColor(GetColourEntry(2));
        text.DrawString(visible, x0 + 4, baseline);

        const int32_t caret = PrefixWidth(mCursorPos) - PrefixWidth(mLeftPos);
        // Without a selection the band is the caret, 2 pixels wide while showing and 0 while not.
        // With one, the blink moves the caret's end by 2 pixels.
        int32_t s = caret + (mShowingCursor ? 0 : 2);
        int32_t e = HasSelection() ? PrefixWidth(mHilitePos) - PrefixWidth(mLeftPos) : caret + 2;
        const int32_t limit = std::max(0, mWidth - 8);
        s = std::clamp(s, 0, limit);
        e = std::clamp(e, 0, limit);
        // The text is drawn twice, the second time clipped to this band in the selection colours.
        // With characters 10 wide, caret 1 and anchor 3, the band is 20 wide; min and abs allow
        // either order.
        const Rect band(std::min(s, e) + x0 + 4, (mHeight - fontHeight) / 2, std::abs(e - s), fontHeight);
        Graphics marked(*g);
        marked.ClipRect(band);
        marked.SetFont(mFont);
        if (mHasFocus) {
            marked.SetColor(GetColourEntry(3));
            marked.FillRect(band);
            marked.SetColor(GetColourEntry(4));
        } else {
            marked.SetColor(GetColourEntry(2));
        }
        marked.DrawString(visible, x0 + 4, baseline);
    }
    if (mDrawFrame) {
        g->SetColor(GetColourEntry(1));
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
}

} // namespace Kit
