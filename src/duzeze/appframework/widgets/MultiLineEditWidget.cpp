// The framework's multi-line text box.
#include "duzeze/appframework/widgets/MultiLineEditWidget.h"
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

namespace Kit {
namespace {

// Edits and shows one wide string that is kept unwrapped, while the display lines are derived from
// it as start and length pairs. Changes to text, font or bounds only mark that layout stale;
// Layout rebuilds it on the next use, so code that reads the lines has to call it first. Typing,
// pasting and deleting pass through one replace step, which applies the maximum, asks the listener
// and moves the caret. Moving the caret scrolls it into view, whereas the wheel and the scroll bar
// move the view and leave the caret where it is.
bool IsControlChar(wchar_t ch)
{
    return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}

// CR LF and lone CRs become '\n'.
std::wstring NormaliseLineEnds(const std::wstring& text)
{
    // For example, "a", CR, LF, CR, "b" becomes "a", two line ends, "b": the LF after a CR is
    // skipped, and the lone CR counts by itself.
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            out += L'\n';
            if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

MultiLineEditWidget::MultiLineEditWidget(const std::string& name, EditListener* listener) : mEditListener(listener)
{
    mName = name;
    static const int32_t colours[][3] = {{255, 255, 255}, {122, 122, 122}, {0, 0, 0},
                                         {0, 0, 0},       {240, 240, 240}, {166, 166, 166}};
    SetColourTable(colours, 6);
}

MultiLineEditWidget::~MultiLineEditWidget()
{
    // Whatever mFont points to was made here, by SetFont's Clone or by EnsureFont, so it is freed
    // here.
    delete mFont;
}

void MultiLineEditWidget::EnsureFont()
{
    // Works without a manager or application too: the font is then built with null image services.
    if (!mFont)
        mFont = KIT_NEW SysFont(mManager && mManager->mApp ? mManager->mApp->GetImageServices() : nullptr,
                                "Arial Unicode MS", 10, 0, false, false, false);
}

void MultiLineEditWidget::SetAppCursor(int32_t kind)
{
    if (mManager && mManager->mApp)
        mManager->mApp->SetCursor(kind);
}

void MultiLineEditWidget::SetFont(Font* font)
{
    delete mFont;
    // A null font leaves mFont empty, and the next EnsureFont puts the default font in its place.
    // Line breaks depend on character widths, so the layout goes stale as well.
    mFont = font ? font->Clone() : nullptr;
    mLayoutValid = false;
    Invalidate();
}

void MultiLineEditWidget::SetText(const std::wstring& text)
{
    mString = NormaliseLineEnds(text);
    // The old caret, top line and wanted column refer to the previous text, so they are reset
    // along with it; a caret left beyond the end of a shorter text would index outside the string.
    mCursorPos = 0;
    mTopLine = 0;
    mWantedX = -1;
    mLayoutValid = false;
    Invalidate();
}

std::wstring MultiLineEditWidget::GetText(const std::wstring& lineEnd) const
{
    std::wstring out;
    out.reserve(mString.size());
    for (wchar_t ch : mString) {
        if (ch == L'\n')
            out += lineEnd;
        else
            out += ch;
    }
    return out;
}

int32_t MultiLineEditWidget::TextWidth() const
{
    // The inset is taken off on both sides and the scroll bar on the right: a box 200 wide leaves
    // 200 - 6 - 16 = 178 for text. The minimum of 1 keeps the wrapping width positive in a very
    // narrow box.
    return std::max(1, mWidth - 2 * kInset - kScrollBarWidth);
}

int32_t MultiLineEditWidget::LineSpacing()
{
    EnsureFont();
    // At least 1, because GetVisibleLines and OnMouseDown divide by it.
    return mFont ? std::max(1, mFont->GetLineSpacing()) : 1;
}

// Rebuilds mLines from the text, one pass of the outer loop per paragraph. At least one line
// results: an empty text gives {0, 0}, and a text ending in a line end gets an empty last line at
// index length. Other methods index mLines relying on this.
void MultiLineEditWidget::Layout()
{
    if (mLayoutValid)
        return;
    EnsureFont();
    mLayoutValid = true;
    mLines.clear();
    const int32_t width = TextWidth();
    const int32_t length = int32_t(mString.size());
    int32_t start = 0;
    for (;;) {
        // One paragraph, up to its line end, broken where it grows wider than the box: after its
        // last blank that fits, or else before the first character that does not.
        int32_t end = start;
        while (end < length && mString[size_t(end)] != L'\n')
            ++end;
        int32_t lineStart = start;
        int32_t x = 0;
        int32_t lastBlank = -1;
        for (int32_t i = start; i < end; ++i) {
            const int32_t w = mFont ? mFont->MeasureChar(mString[size_t(i)]) : 0;
            // Comparing i with lineStart keeps at least one character on each line, so a character
            // wider than the box still gets a line instead of an empty one being added before it.
            if (x + w > width && i > lineStart) {
                // With characters 10 wide and a box of 40, "ab cd" overflows at 'd'. The last
                // blank is at 2, so cut is 3 and the lines become {0, 3} and {3, 2}; the blank
                // stays with the first one.
                const int32_t cut = lastBlank >= lineStart ? lastBlank + 1 : i;
                mLines.push_back({lineStart, cut - lineStart});
                lineStart = cut;
                lastBlank = -1;
                x = 0;
                // The characters between the cut and i have moved to the new line, so their width
                // is summed again before i is added. In the example that is 'c', making x 10.
                for (int32_t j = lineStart; j < i; ++j)
                    x += mFont ? mFont->MeasureChar(mString[size_t(j)]) : 0;
            }
            x += w;
            if (mString[size_t(i)] == L' ')
                lastBlank = i;
        }
        mLines.push_back({lineStart, end - lineStart});
        if (end >= length)
            break;
        // Skips the line end, so a new paragraph starts one past the previous line's end, while a
        // wrapped line starts exactly at it. LineEnd tells the two apart by this.
        start = end + 1;
    }
    // The rebuilt text may have fewer lines than before, so the top line is brought back into
    // range here.
    mTopLine = std::clamp(mTopLine, 0, std::max(0, int32_t(mLines.size()) - GetVisibleLines()));
}

int32_t MultiLineEditWidget::GetLineCount()
{
    Layout();
    return int32_t(mLines.size());
}

int32_t MultiLineEditWidget::GetVisibleLines()
{
    // Partly visible lines do not count: a height of 100 with a spacing of 15 gives 94 / 15 = 6.
    return std::max(1, (mHeight - 2 * kInset) / LineSpacing());
}

void MultiLineEditWidget::ScrollTo(int32_t topLine)
{
    // The limit depends on the line count, so the layout has to be current before clamping. When
    // all lines fit, the limit is 0 and the view stays at the top.
    Layout();
    const int32_t top = std::clamp(topLine, 0, std::max(0, int32_t(mLines.size()) - GetVisibleLines()));
    if (top != mTopLine) {
        mTopLine = top;
        Invalidate();
    }
}

int32_t MultiLineEditWidget::GetCaretLine()
{
    Layout();
    int32_t line = 0;
    // Takes the last line starting at or before the caret, so a caret exactly at a wrap point
    // belongs to the following line.
    while (line + 1 < int32_t(mLines.size()) && mLines[size_t(line + 1)].start <= mCursorPos)
        ++line;
    return line;
}

Rect MultiLineEditWidget::GetTrackRect() const
{
    return Rect(mWidth - 1 - kScrollBarWidth, 1, kScrollBarWidth, std::max(0, mHeight - 2));
}

Rect MultiLineEditWidget::GetThumbRect()
{
    Layout();
    const Rect track = GetTrackRect();
    const int32_t visible = GetVisibleLines();
    // Raised to at least the visible count, so a text that fits gets a thumb filling the track,
    // and the division below has a nonzero divisor.
    const int32_t lines = std::max<int32_t>(int32_t(mLines.size()), visible);
    const int32_t thumb = std::min(track.mHeight, std::max(kMinThumb, track.mHeight * visible / lines));
    const int32_t y = track.mY + (track.mHeight - thumb) * mTopLine / std::max(1, lines - visible);
    return Rect(track.mX + 2, y, track.mWidth - 4, thumb);
}

int32_t MultiLineEditWidget::XOfIndex(int32_t line, int32_t index)
{
    Layout();
    const Line& l = mLines[size_t(line)];
    int32_t x = 0;
    // Stops at the line's end even if the index lies beyond it.
    for (int32_t i = l.start; i < std::min(index, l.start + l.length); ++i)
        x += mFont ? mFont->MeasureChar(mString[size_t(i)]) : 0;
    return x;
}

std::wstring MultiLineEditWidget::GetLineText(int32_t line)
{
    Layout();
    if (line < 0 || line >= int32_t(mLines.size()))
        return std::wstring();
    return mString.substr(size_t(mLines[size_t(line)].start), size_t(mLines[size_t(line)].length));
}

int32_t MultiLineEditWidget::LineEnd(int32_t line)
{
    Layout();
    const Line& l = mLines[size_t(line)];
    const int32_t end = l.start + l.length;
    // A next line that starts exactly where this one ends means a wrap, not a line end. For "ab
    // cd" broken into {0, 3} and {3, 2}, the first line's last caret position is 2, before the
    // blank, as 3 would show on the second line.
    const bool wrapped = line + 1 < int32_t(mLines.size()) && mLines[size_t(line + 1)].start == end;
    return wrapped && l.length > 0 && mString[size_t(end - 1)] == L' ' ? end - 1 : end;
}

int32_t MultiLineEditWidget::IndexAtX(int32_t line, int32_t x)
{
    Layout();
    const Line& l = mLines[size_t(line)];
    const int32_t last = LineEnd(line);
    int32_t left = 0;
    for (int32_t i = l.start; i < last; ++i) {
        const int32_t w = mFont ? mFont->MeasureChar(mString[size_t(i)]) : 0;
        // The switch from before to after the character lies at half its width, rounded up: for a
        // width of 7, x of 0 to 3 gives the index before it and 4 onwards moves past it.
        if (x < left + w / 2 + (w % 2))
            return i;
        left += w;
    }
    return last;
}

void MultiLineEditWidget::ScrollToCaret()
{
    const int32_t line = GetCaretLine();
    if (line < mTopLine)
        ScrollTo(line);
    else if (line >= mTopLine + GetVisibleLines())
        ScrollTo(line - GetVisibleLines() + 1);
}

void MultiLineEditWidget::MoveCaret(int32_t position, bool keepColumn)
{
    // Clamping lets callers pass one step too far: Left at the start and Right at the end simply
    // stay put.
    const int32_t moved = std::clamp(position, 0, int32_t(mString.size()));
    if (!keepColumn)
        mWantedX = -1;
    if (moved != mCursorPos) {
        mCursorPos = moved;
        // Restarts the blink with the caret shown, so it stays visible while it is being moved.
        mBlinkAcc = 0;
        mShowingCursor = true;
    }
    ScrollToCaret();
    Invalidate();
}

bool MultiLineEditWidget::CanInsert(wchar_t ch)
{
    // Accepted ahead of the control character test, which would reject it. The listener is not
    // asked about line ends here, only about the resulting text in Replace.
    if (ch == L'\n')
        return true;
    if (IsControlChar(ch) || plat::WideCharToCp1251(ch) < 0)
        return false;
    const int32_t highest = mManager && mManager->mApp ? mManager->mApp->GetHighestEditCharCode() : 255;
    if (plat::WideCharToCp1251(ch) > highest)
        return false;
    // Needs mFont to be set, which is why OnChar calls EnsureFont first. Characters the font
    // measures as having no width are refused.
    return mFont && mFont->MeasureChar(ch) > 0 && (!mEditListener || mEditListener->AcceptChar(mName, ch));
}

void MultiLineEditWidget::Replace(int32_t from, int32_t to, const std::wstring& text)
{
    const std::wstring old = mString;
    const int32_t oldCursor = mCursorPos;
    std::wstring inserted = text;
    if (mMaxChars >= 0) {
        // Counted as the maximum counts: a line end as mLineEndLength characters. What does not
        // fit is cut at a whole character, so a line end is never half kept.
        const auto counted = [this](std::wstring::const_iterator begin, std::wstring::const_iterator end) {
            int64_t n = 0;
            for (auto it = begin; it != end; ++it)
                n += *it == L'\n' ? mLineEndLength : 1;
            return n;
        };
        // The replaced range is about to go, so its count is given back. With a maximum of 10 and
        // line ends counting 2, "ab\ncd" uses 6 and leaves 4; inserting "x\ny\nz" then keeps
        // "x\ny". If the text already exceeds the maximum, room is negative and nothing is
        // inserted, but deleting still works.
        int64_t room = int64_t(mMaxChars) - (counted(mString.begin(), mString.end()) -
                                             counted(mString.begin() + from, mString.begin() + to));
        size_t kept = 0;
        for (; kept < inserted.size(); ++kept) {
            room -= inserted[kept] == L'\n' ? mLineEndLength : 1;
            if (room < 0)
                break;
        }
        inserted.resize(kept);
    }
    if (inserted.empty() && from == to)
        return;
    mString.replace(size_t(from), size_t(to - from), inserted);
    mLayoutValid = false;
    // The listener judges the complete new text, so it is put in place first and the old one
    // restored on refusal. The layout is marked stale again because it may have been rebuilt from
    // the refused text during the call.
    if (mEditListener && !mEditListener->AcceptText(mName, mString)) {
        mString = old;
        mLayoutValid = false;
        MoveCaret(oldCursor);
        return;
    }
    MoveCaret(from + int32_t(inserted.size()));
}

void MultiLineEditWidget::OnKeyDown(int32_t key)
{
    // Letters come as characters.
    if ((key < 0x41 || key > 0x5A) && (!mEditListener || mEditListener->AcceptKey(mName, key))) {
        Layout();
        const bool ctrl = mManager && mManager->mKeyDown[plat::VK_CONTROL];
        const int32_t line = GetCaretLine();
        const int32_t lineStart = mLines[size_t(line)].start;
        const int32_t lineEnd = LineEnd(line);
        // Up, Down and the page keys keep to the column the caret had when the first of them came.
        auto toLine = [&](int32_t target) {
            // Only the first vertical move takes its x from the caret. Later ones reuse it, so
            // passing through a short line does not lose the column; a MoveCaret without
            // keepColumn resets it.
            if (mWantedX < 0)
                mWantedX = XOfIndex(line, mCursorPos);
            target = std::clamp(target, 0, int32_t(mLines.size()) - 1);
            MoveCaret(IndexAtX(target, mWantedX), true);
        };
        switch (uint32_t(key)) {
        case plat::VK_LEFT:
            MoveCaret(mCursorPos - 1);
            break;
        case plat::VK_RIGHT:
            MoveCaret(mCursorPos + 1);
            break;
        case plat::VK_UP:
            toLine(line - 1);
            break;
        case plat::VK_DOWN:
            toLine(line + 1);
            break;
        case plat::VK_PRIOR:
            // The view scrolls before the caret moves. Since line was read beforehand, the caret
            // moves by the same page and keeps its row on screen, except where either is clamped
            // at an end of the text.
            ScrollTo(mTopLine - GetVisibleLines());
            toLine(line - GetVisibleLines());
            break;
        case plat::VK_NEXT:
            ScrollTo(mTopLine + GetVisibleLines());
            toLine(line + GetVisibleLines());
            break;
        case plat::VK_HOME:
            MoveCaret(ctrl ? 0 : lineStart);
            break;
        case plat::VK_END:
            MoveCaret(ctrl ? int32_t(mString.size()) : lineEnd);
            break;
        case plat::VK_BACK:
            if (!mReadOnly && mCursorPos > 0)
                Replace(mCursorPos - 1, mCursorPos, L"");
            break;
        case plat::VK_DELETE:
            if (!mReadOnly && mCursorPos < int32_t(mString.size()))
                Replace(mCursorPos, mCursorPos + 1, L"");
            break;
        case plat::VK_RETURN:
            if (!mReadOnly)
                Replace(mCursorPos, mCursorPos, L"\n");
            break;
        default:
            break;
        }
    }
    // The base class gets the key even when the listener refused it or it was handled above.
    Widget::OnKeyDown(key);
}

void MultiLineEditWidget::OnChar(wchar_t ch)
{
    EnsureFont();
    if (!mReadOnly) {
        if (ch == 22) {
            // Ctrl+V: the clipboard's text, its line ends kept.
            std::wstring clip;
            if (mManager && mManager->mApp)
                clip = NormaliseLineEnds(ToWide(mManager->mApp->GetClipboardText()));
            // Characters that cannot be inserted are dropped one by one, so the rest of the
            // clipboard text still goes in. If none remain, Replace returns without changing
            // anything.
            std::wstring kept;
            for (wchar_t c : clip)
                if (CanInsert(c))
                    kept += c;
            Replace(mCursorPos, mCursorPos, kept);
        } else if (ch != L'\n' && CanInsert(ch)) {
            Replace(mCursorPos, mCursorPos, std::wstring(1, ch));
        }
    }
    Widget::OnChar(ch);
}

void MultiLineEditWidget::OnFocusGained()
{
    Widget::OnFocusGained();
    mShowingCursor = true;
    mBlinkAcc = 0;
    Invalidate();
}

void MultiLineEditWidget::OnFocusLost()
{
    Widget::OnFocusLost();
    mShowingCursor = false;
    Invalidate();
}

void MultiLineEditWidget::OnUpdate()
{
    Widget::OnUpdate();
    if (!mHasFocus || mReadOnly)
        return;
    // The caret changes state on every 41st update.
    if (++mBlinkAcc > 40) {
        mBlinkAcc = 0;
        mShowingCursor = !mShowingCursor;
        Invalidate();
    }
}

void MultiLineEditWidget::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::SetBounds(x, y, width, height);
    // A new width changes the wrapping and a new height the scroll limit; both are worked out at
    // the next Layout.
    mLayoutValid = false;
}

void MultiLineEditWidget::OnMouseEnter()
{
    SetAppCursor(CURSOR_TEXT);
}

void MultiLineEditWidget::OnMouseLeave()
{
    if (!mDraggingThumb)
        SetAppCursor(CURSOR_POINTER);
}

void MultiLineEditWidget::OnMouseDown(int32_t x, int32_t y, int32_t, int32_t)
{
    Layout();
    const Rect track = GetTrackRect();
    if (x >= track.mX) {
        // The scroll bar: the thumb is grabbed; the track above or below it scrolls a page.
        const Rect thumb = GetThumbRect();
        const int32_t page = GetVisibleLines();
        if (y >= thumb.mY && y < thumb.mY + thumb.mHeight) {
            mDraggingThumb = true;
            // Remembers where the thumb was held, so that dragging does not make its top jump to
            // the mouse.
            mGrabOffset = y - thumb.mY;
        } else if (y < thumb.mY) {
            ScrollTo(mTopLine - page);
        } else {
            ScrollTo(mTopLine + page);
        }
        return;
    }
    // Clamping sends a click below the text to the last line.
    const int32_t line = std::clamp(mTopLine + (y - kInset) / LineSpacing(), 0, int32_t(mLines.size()) - 1);
    MoveCaret(IndexAtX(line, x - kInset));
}

void MultiLineEditWidget::OnMouseDrag(int32_t, int32_t y)
{
    if (!mDraggingThumb)
        return;
    const Rect track = GetTrackRect();
    const Rect thumb = GetThumbRect();
    const int32_t travel = track.mHeight - thumb.mHeight;
    const int32_t last = std::max(0, int32_t(mLines.size()) - GetVisibleLines());
    // With no travel there is nothing to divide by, and with no hidden lines nothing to scroll.
    if (travel <= 0 || last == 0)
        return;
    // The line whose thumb position is nearest to where the thumb was dragged.
    const int32_t moved = std::clamp(y - mGrabOffset - track.mY, 0, travel);
    // Adding half the travel rounds to the nearest line: with a travel of 75 and 30 as the last
    // top line, moved 9 gives (270 + 37) / 75 = 4, where the exact value is 3.6.
    ScrollTo((moved * last + travel / 2) / travel);
}

void MultiLineEditWidget::OnMouseUp(int32_t, int32_t, int32_t, int32_t)
{
    mDraggingThumb = false;
}

void MultiLineEditWidget::OnMouseWheel(int32_t delta)
{
    // A positive delta scrolls towards the start of the text.
    ScrollTo(mTopLine - delta * kWheelLines);
}

void MultiLineEditWidget::OnDraw(Graphics* g)
{
    Layout();
    g->SetColor(GetColourEntry(0));
    g->FillRect(0, 0, mWidth, mHeight);
    const int32_t spacing = LineSpacing();
    if (mFont) {
        // Clip, font and text colours are set on a copy, while g goes on to draw the scroll bar
        // and frame outside the text area.
        Graphics text(*g);
        text.ClipRect(kInset, kInset, TextWidth(), mHeight - 2 * kInset);
        text.SetFont(mFont);
        text.SetColor(GetColourEntry(2));
        int32_t top = kInset;
        // Runs until a line would start below the box, so a partly visible last line is drawn too
        // and cut off by the clip.
        for (size_t i = size_t(mTopLine); i < mLines.size() && top < mHeight; ++i, top += spacing)
            text.DrawString(mString.substr(size_t(mLines[i].start), size_t(mLines[i].length)), kInset,
                            top + mFont->GetAscent());
        if (mHasFocus && mShowingCursor && !mReadOnly) {
            const int32_t line = GetCaretLine();
            // Lies above or below the text area when the caret's line is scrolled out of view; the
            // clip then hides the caret.
            const int32_t caretTop = kInset + (line - mTopLine) * spacing;
            text.SetColor(GetColourEntry(3));
            text.FillRect(kInset + XOfIndex(line, mCursorPos), caretTop, 1, mFont->GetHeight());
        }
    }
    const Rect track = GetTrackRect();
    g->SetColor(GetColourEntry(4));
    g->FillRect(track);
    g->SetColor(GetColourEntry(5));
    g->FillRect(GetThumbRect());
    g->SetColor(GetColourEntry(1));
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

} // namespace Kit
