// The framework's list box: one-line entries with their own colours, a highlighted line under the
// mouse, a selected line, optional sorting, a view that scrolls when the lines outnumber it;
// reports to its listener with its own id.
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/widgets/ScrollListener.h"
#include "duzeze/appframework/widgets/Widget.h"

#include <string>
#include <vector>

namespace Kit {

class Font;
class Image;
class ListListener;

class ListWidget : public Widget, public ScrollListener
{
public:
    // Passed in every listener call (the widget name is not used).
    std::string mId;
    // Not owned; required.
    Font* mFont;
    std::vector<std::wstring> mLines;
    std::vector<Color> mLineColours;
    // First visible line; may be fractional.
    double mPosition = 0.0;
    double mPageSize = 0.0;
    int32_t mHiliteIdx = -1;
    int32_t mSelectIdx = -1;
    // May be null.
    ListListener* mListListener;
    bool mDrawOutline = true;
    // -1: the font height.
    int32_t mItemHeight;
    bool mDrawBackground = true;
    Image* mBarImage = nullptr;
    bool mUseBarImage = false;
    int32_t mHorizontalInset = 0;
    int32_t mVerticalMargin = 0;
    // The scroll marks, two cels side by side: lines hidden above the view, then lines hidden
    // below. Each shows, while lines are hidden its way, at the right end of the top or the bottom
    // row shown; a press on it scrolls the view a line that way. Null: no marks.
    Image* mScrollMarkImage = nullptr;

    // Colour entries: 0 background, 1 frame, 2 new lines, 3 hilited text, 4 selection bar,
    // 5 selected text (used only when the table has more than five entries).
    ListWidget(const std::string& id, Font* font, ListListener* listener);

    virtual std::wstring GetSortKey(int32_t index);
    // Stable bubble sort by the sort keys; hilite and selection indices stay as they were.
    virtual void SortLines(bool ascending);
    virtual std::wstring GetLine(int32_t index);
    // Sorted: before the first line that compares greater. Returns the new line's index.
    virtual int32_t AddLine(const std::wstring& text, bool sorted);
    virtual void SetLine(int32_t index, const std::wstring& text);
    virtual int32_t GetLineCount();
    // The first line equal to the text; -1 when none.
    virtual int32_t GetLineIndex(const std::wstring& text);
    virtual void SetLineColour(const std::wstring& text, const Color& colour);
    // -1 does nothing.
    virtual void RemoveLine(int32_t index);
    virtual void RemoveAllLines();
    virtual int32_t GetOptimalWidth();
    virtual int32_t GetOptimalHeight();
    // No check and no notice; -1 for none.
    virtual void SetSelect(int32_t index);
    virtual void SetFont(Font* font);

    // How many whole lines the view shows at once (at least one).
    int32_t GetVisibleLineCount() const;
    // Shows the lines from the given one on, kept between the first line and the one that fills
    // the last page; the line under the mouse follows.
    void ScrollTo(int32_t firstLine);
    // Scrolls the least that brings the line wholly into view.
    void ScrollToLine(int32_t index);
    // Up and Down move the selection by a line, Page Up and Page Down by a view, Home and End to
    // the first and the last line (with none selected, the first key selects the first line, End
    // the last); the view follows the selection. Other keys go to the widget.
    void OnKeyDown(int32_t key) override;
    // Each notch scrolls the view by a line, towards the first line for a positive delta.
    void OnMouseWheel(int32_t delta) override;

    using Widget::SetBounds;
    // Also computes the page size.
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void OnDraw(Graphics* g) override;
    void OnMouseMove(int32_t x, int32_t y) override;
    using Widget::OnMouseDown;
    // Reports a press on the hilited line; the selection does not change. A press on a scroll
    // mark scrolls instead.
    void OnMouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void OnMouseLeave() override;
    void OnDetached(WidgetManager* manager) override;
    void OnScrollPositionChanged(void* source, double position) override;

    void SetHilite(int32_t line, bool notify);

private:
    int32_t LineHeight() const;
    // The line at the point of the widget, -1 where there is none (or a scroll mark is there).
    int32_t LineAt(int32_t x, int32_t y) const;
    // The scroll mark at the point: -1 the one above, 1 the one below, 0 none.
    int32_t ScrollMarkAt(int32_t x, int32_t y) const;
    // Where the mark is drawn (above: the top row shown, else the bottom one); empty when it is
    // not shown.
    Rect ScrollMarkRect(bool above) const;
    void SetAppCursor(int32_t kind);

    // The mouse's last move over the widget, to find the line under it again when the view
    // scrolls.
    int32_t mMouseX = 0;
    int32_t mMouseY = 0;
};

} // namespace Kit
