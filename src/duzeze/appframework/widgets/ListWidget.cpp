// The framework's list box.
#include "duzeze/appframework/widgets/ListWidget.h"

#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/widgets/ListListener.h"
#include "duzeze/appframework/widgets/WidgetHost.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "platform/win/VirtualKeys.h"

#include <algorithm>
#include <numeric>

namespace Kit {

// Shows a scrolling column of text lines, each with its own colour in mLineColours, which must
// stay the same length and order as mLines. mPosition is the first line shown, mHiliteIdx the line
// under the mouse and mSelectIdx the selected one. Mouse handlers turn points into lines through
// LineAt and report to the listener, while the arrow and page keys move the selection without
// telling it. Set the font before the bounds, because SetBounds works out the page size from the
// line height.
ListWidget::ListWidget(const std::string& id, Font* font, ListListener* listener)
    : mId(id), mFont(font), mListListener(listener), mItemHeight(font ? font->GetHeight() : -1)
{
    // Entries by use: 0 background, 1 outline, 2 text of new lines, 3 highlighted text, 4
    // selection bar, 5 selected text.
    static const int32_t colours[][3] = {{255, 255, 255}, {255, 255, 255}, {0, 0, 0},
                                         {0, 192, 0},     {0, 0, 128},     {255, 255, 255}};
    SetColourTable(colours, 6);
}

// An mItemHeight of -1 stands for the font's own height. Callers must allow for 0 before they
// divide by the result.
int32_t ListWidget::LineHeight() const
{
    // A list given no font yet has no line height (0).
    if (mItemHeight != -1) return mItemHeight;
    return mFont ? mFont->GetHeight() : 0;
}

void ListWidget::SetAppCursor(int32_t kind)
{
    if (mManager && mManager->mApp)
        mManager->mApp->SetCursor(kind);
}

std::wstring ListWidget::GetSortKey(int32_t index)
{
    return mLines[size_t(index)];
}

void ListWidget::SortLines(bool ascending)
{
    const size_t n = mLines.size();
    std::vector<std::wstring> keys(n);
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = GetSortKey(int32_t(i));
    std::iota(order.begin(), order.end(), size_t(0));
    // Only strictly misplaced neighbours are swapped, so lines with equal keys keep their order.
    // order records the moves, which lets texts and colours be rearranged alike: "b", "a", "c"
    // gives 1, 0, 2.
    for (size_t pass = 1; pass < n; ++pass)
        for (size_t j = 0; j + pass < n; ++j) {
            const int c = keys[j].compare(keys[j + 1]);
            if (ascending ? c > 0 : c < 0) {
                std::swap(keys[j], keys[j + 1]);
                std::swap(order[j], order[j + 1]);
            }
        }
    std::vector<std::wstring> lines(n);
    std::vector<Color> colours(n);
    for (size_t i = 0; i < n; ++i) {
        lines[i] = mLines[order[i]];
        colours[i] = mLineColours[order[i]];
    }
    mLines.swap(lines);
    mLineColours.swap(colours);
    Invalidate();
}

std::wstring ListWidget::GetLine(int32_t index)
{
    return mLines[size_t(index)];
}

// A sorted insert goes before the first greater line, so it expects a list already in ascending
// order and puts duplicates after their equals. Adding "b" to "a", "c" returns 1.
int32_t ListWidget::AddLine(const std::wstring& text, bool sorted)
{
    size_t at = mLines.size();
    if (sorted)
        for (size_t i = 0; i < mLines.size(); ++i)
            if (mLines[i].compare(text) > 0) {
                at = i;
                break;
            }
    mLines.insert(mLines.begin() + ptrdiff_t(at), text);
    mLineColours.insert(mLineColours.begin() + ptrdiff_t(at), GetColourEntry(2));
    Invalidate();
    return int32_t(at);
}

void ListWidget::SetLine(int32_t index, const std::wstring& text)
{
    mLines[size_t(index)] = text;
    Invalidate();
}

int32_t ListWidget::GetLineCount()
{
    return int32_t(mLines.size());
}

// Finds the first of several equal lines, so SetLineColour recolours only that one.
int32_t ListWidget::GetLineIndex(const std::wstring& text)
{
    auto it = std::find(mLines.begin(), mLines.end(), text);
    return it == mLines.end() ? -1 : int32_t(it - mLines.begin());
}

void ListWidget::SetLineColour(const std::wstring& text, const Color& colour)
{
    const int32_t index = GetLineIndex(text);
    if (index < 0)
        return;
    mLineColours[size_t(index)] = colour;
    Invalidate();
}

void ListWidget::RemoveLine(int32_t index)
{
    // Lets a failed GetLineIndex result be passed straight in; other values must be valid indices.
    if (index == -1)
        return;
    mLines.erase(mLines.begin() + index);
    mLineColours.erase(mLineColours.begin() + index);
    // Fewer lines may leave the last page short: the view moves up.
    ScrollTo(int32_t(mPosition));
    Invalidate();
}

void ListWidget::RemoveAllLines()
{
    mLines.clear();
    mLineColours.clear();
    // Set directly, so the listener gets no highlight notice.
    mHiliteIdx = -1;
    mSelectIdx = -1;
    mPosition = 0.0;
    Invalidate();
}

int32_t ListWidget::GetOptimalWidth()
{
    int32_t widest = 0;
    for (const std::wstring& line : mLines)
        widest = std::max(widest, mFont ? mFont->MeasureString(line) : 0);
    return widest + 16 - 2 * mHorizontalInset;
}

int32_t ListWidget::GetOptimalHeight()
{
    // The 8 is the 4 pixels that OnDraw keeps clear above and below: three lines of 20 need 68.
    return int32_t(mLines.size()) * LineHeight() + 8;
}

void ListWidget::SetSelect(int32_t index)
{
    mSelectIdx = index;
    Invalidate();
}

void ListWidget::SetFont(Font* font)
{
    // The pointer itself is kept, not a clone, so the font must live as long as the list uses it.
    mFont = font;
    mItemHeight = font ? font->GetHeight() + 2 * mVerticalMargin : -1;
}

void ListWidget::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::SetBounds(x, y, width, height);
    const int32_t h = LineHeight();
    // The fraction counts a partly shown line: height 98 with lines of 20 gives 4.5.
    // GetVisibleLineCount gives 4 whole lines for the same box without a margin.
    mPageSize = h > 0 && h + 8 < mHeight ? (mHeight - 8.0) / h : 1.0;
}

int32_t ListWidget::GetVisibleLineCount() const
{
    const int32_t h = LineHeight();
    return h > 0 ? std::max((mHeight - 8 - mVerticalMargin) / h, 1) : 1;
}

void ListWidget::ScrollTo(int32_t firstLine)
{
    // With 10 lines and 4 visible the first line may be 0 to 6, so ScrollTo(9) stops at 6. A list
    // that fits stays at 0.
    const int32_t last = std::max(int32_t(mLines.size()) - GetVisibleLineCount(), 0);
    const double position = std::clamp(firstLine, 0, last);
    if (position == mPosition)
        return;
    mPosition = position;
    // The mouse now points at another line.
    if (mIsOver) {
        const int32_t line = LineAt(mMouseX, mMouseY);
        if (line != mHiliteIdx)
            SetHilite(line, true);
    }
    Invalidate();
}

void ListWidget::ScrollToLine(int32_t index)
{
    if (index < 0 || index >= int32_t(mLines.size()))
        return;
    const int32_t first = int32_t(mPosition);
    if (index < first)
        ScrollTo(index);
    else if (index >= first + GetVisibleLineCount())
        ScrollTo(index - GetVisibleLineCount() + 1);
}

void ListWidget::OnKeyDown(int32_t key)
{
    const int32_t count = int32_t(mLines.size());
    const int32_t page = GetVisibleLineCount();
    const bool none = mSelectIdx < 0 || mSelectIdx >= count;
    int32_t line;
    switch (uint32_t(key)) {
    case plat::VK_UP:
        line = none ? 0 : mSelectIdx - 1;
        break;
    case plat::VK_DOWN:
        line = none ? 0 : mSelectIdx + 1;
        break;
    case plat::VK_PRIOR:
        line = none ? 0 : mSelectIdx - page;
        break;
    case plat::VK_NEXT:
        line = none ? 0 : mSelectIdx + page;
        break;
    case plat::VK_HOME:
        line = 0;
        break;
    case plat::VK_END:
        line = count - 1;
        break;
    default:
        Widget::OnKeyDown(key);
        return;
    }
    // This must come before the clamp, whose upper bound would be -1 and below the lower one.
    if (count == 0)
        return;
    line = std::clamp(line, 0, count - 1);
    SetSelect(line);
    ScrollToLine(line);
}

void ListWidget::OnMouseWheel(int32_t delta)
{
    ScrollTo(int32_t(mPosition) - delta);
}

void ListWidget::OnScrollPositionChanged(void*, double position)
{
    // Unlike ScrollTo, this keeps fractions and does not limit the value, so the sender must keep
    // it in range.
    mPosition = position;
    Invalidate();
}

void ListWidget::SetHilite(int32_t line, bool notify)
{
    const int32_t old = mHiliteIdx;
    // Stored before the listener is told, so a call back into the list finds the new highlight.
    mHiliteIdx = line;
    if (old != line && notify && mListListener)
        mListListener->OnListHiliteChanged(mId, old, line);
}

Rect ListWidget::ScrollMarkRect(bool above) const
{
    const int32_t first = int32_t(mPosition);
    const int32_t shown = GetVisibleLineCount();
    const bool hidden = above ? first > 0 : first + shown < int32_t(mLines.size());
    const int32_t h = LineHeight();
    // The empty rectangle means no mark; ScrollMarkAt and OnDraw test its width for 0.
    if (!mScrollMarkImage || !hidden || h <= 0)
        return Rect();
    const int32_t width = mScrollMarkImage->GetCelWidth(), height = mScrollMarkImage->GetCelHeight();
    const int32_t row = above ? 0 : shown - 1;
    return Rect(mWidth - mHorizontalInset - width - 6, 4 + mVerticalMargin + row * h + (h - height) / 2, width,
                height);
}

int32_t ListWidget::ScrollMarkAt(int32_t x, int32_t y) const
{
    // A mark takes the presses of its row's full height and 6 pixels to its either side.
    const int32_t h = LineHeight();
    // With a single visible row both marks share it, and the upper one wins. The result, -1 or 1,
    // is also the step OnMouseDown scrolls by.
    for (const bool above : {true, false}) {
        const Rect mark = ScrollMarkRect(above);
        if (mark.mWidth == 0)
            continue;
        const int32_t top = 4 + mVerticalMargin + (above ? 0 : GetVisibleLineCount() - 1) * h;
        if (x >= mark.mX - 6 && x < mark.mX + mark.mWidth + 6 && y >= top && y < top + h)
            return above ? -1 : 1;
    }
    return 0;
}

int32_t ListWidget::LineAt(int32_t x, int32_t y) const
{
    // Without a line height no line is under the mouse. The margin above the first line shown
    // belongs to it; a line only partly shown at the bottom is not taken, nor one under a scroll
    // mark.
    const int32_t h = LineHeight();
    if (h <= 0 || ScrollMarkAt(x, y) != 0)
        return -1;
    const int32_t shown = int32_t(std::max((y - 4 - mVerticalMargin) / double(h), 0.0));
    const int32_t line = int32_t(mPosition) + shown;
    if (shown >= GetVisibleLineCount() || line >= int32_t(mLines.size()))
        return -1;
    return line;
}

void ListWidget::OnMouseMove(int32_t x, int32_t y)
{
    // Remembered so that ScrollTo can find the line under a mouse that has not moved.
    mMouseX = x;
    mMouseY = y;
    const int32_t line = LineAt(x, y);
    if (line != mHiliteIdx) {
        SetHilite(line, true);
        Invalidate();
    }
    SetAppCursor(mHiliteIdx != -1 || ScrollMarkAt(x, y) != 0 ? CURSOR_HAND : CURSOR_POINTER);
}

void ListWidget::OnMouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    // Left presses on a mark scroll (a quick second press comes as a double click).
    if (const int32_t mark = ScrollMarkAt(x, y); mark != 0) {
        if (clickCode == CLICK_LEFT || clickCode == CLICK_LEFT_DOUBLE)
            ScrollTo(int32_t(mPosition) + mark);
        return;
    }
    // The press goes to the line highlighted by the last move, not one worked out from x and y. It
    // does not select; the owner can call SetSelect.
    if (mHiliteIdx != -1 && mListListener)
        mListListener->OnListClicked(mId, mHiliteIdx, clickCode);
}

void ListWidget::OnMouseLeave()
{
    SetHilite(-1, true);
    Invalidate();
    SetAppCursor(CURSOR_POINTER);
}

void ListWidget::OnDetached(WidgetManager* manager)
{
    Widget::OnDetached(manager);
    if (mListListener)
        mListListener->OnListRemoved(mId);
}

void ListWidget::OnDraw(Graphics* g)
{
    if (mDrawBackground) {
        g->SetColor(GetColourEntry(0));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    if (mFont) {
        Graphics text(*g);
        text.ClipRect(4, 4, mWidth - 8, mHeight - 8);
        text.SetFont(mFont);
        // The bar is clipped only at top and bottom, so it can reach into the 4 pixels at the
        // sides where text is cut off.
        Graphics bar(*g);
        bar.ClipRect(0, 4, mWidth, mHeight - 8);

        const int32_t first = int32_t(mPosition);
        int32_t last = int32_t(mLines.size()) - 1;
        last = std::min(last, first + 1 + int32_t(mPageSize));
        int32_t h = mFont->GetHeight(), offset = 0;
        if (mItemHeight != -1) {
            h = mItemHeight;
            offset = (h - mFont->GetHeight()) / 2;
        }
        for (int32_t i = std::max(first, 0); i <= last; ++i) {
            const int32_t top = int32_t((i - mPosition) * h) + 4 + mVerticalMargin;
            if (i == mSelectIdx) {
                if (mUseBarImage) {
                    if (mBarImage)
                        bar.DrawImage(mBarImage, mHorizontalInset, top);
                } else {
                    bar.SetColor(GetColourEntry(4));
                    bar.FillRect(mHorizontalInset, top, mWidth - 2 * mHorizontalInset, h);
                }
            }
            // The highlight colour wins over the selected one. A colour table shorter than six
            // entries leaves a selected line in its own colour.
            if (i == mHiliteIdx)
                text.SetColor(GetColourEntry(3));
            else if (i == mSelectIdx && mColours.size() > 5)
                text.SetColor(GetColourEntry(5));
            else
                text.SetColor(mLineColours[size_t(i)]);
            text.DrawString(mLines[size_t(i)], mHorizontalInset + 2, top + mFont->GetAscent() + offset);
        }
    }
    for (const bool above : {true, false}) {
        const Rect mark = ScrollMarkRect(above);
        if (mark.mWidth != 0)
            g->DrawImageCel(mScrollMarkImage, mark.mX, mark.mY, above ? 0 : 1);
    }
    if (mDrawOutline) {
        g->SetColor(GetColourEntry(1));
        g->DrawRect(0, 0, mWidth - 1 - 2 * mHorizontalInset, mHeight - 1 - 2 * mVerticalMargin);
    }
}

} // namespace Kit
