// The widget base: state setters, colour table, input defaults and detaching.
#include "duzeze/appframework/widgets/Widget.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/widgets/WidgetHost.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <cstdint>
#include <vector>

namespace Kit {

// Supplies a widget's default behaviour. The setters for visibility, disabling and bounds ignore
// an unchanged value; otherwise they store it, mark the area for redrawing and bring the manager
// up to date. The other size and position setters end in the four-number SetBounds, so an override
// there sees them as well. Click codes are split into button and count before they reach the
// four-argument mouse hooks. DetachFromManager clears the manager's references to a subtree while
// it is still linked to its parent.
void Widget::OnUpdate()
{
    WidgetContainer::OnUpdate();
}

void Widget::OnZOrderChanged() {}

void Widget::SetShown(bool shown)
{
    if (shown == mVisible)
        return;
    mVisible = shown;
    // Hiding needs the full form, because the widgets beneath must be drawn again where this one
    // was.
    if (shown)
        Invalidate();
    else
        InvalidateFully();
    // The pointer may now be over another widget although the mouse has not moved.
    if (mManager)
        mManager->RecheckMouse();
}

void Widget::SetColourTable(const int32_t (*rows)[4], int32_t count)
{
    // Emptied first, so a table shorter than the old one leaves no old entries behind.
    mColours.clear();
    for (int32_t i = 0; i < count; ++i)
        SetColourEntry(i, Color(rows[i][0], rows[i][1], rows[i][2], rows[i][3]));
    Invalidate();
}

void Widget::SetColourTable(const int32_t (*rows)[3], int32_t count)
{
    mColours.clear();
    for (int32_t i = 0; i < count; ++i)
        SetColourEntry(i, Color(rows[i][0], rows[i][1], rows[i][2], 255));
    Invalidate();
}

void Widget::SetColourEntry(int32_t index, const Color& colour)
{
    if (index < 0)
        return;
    if (size_t(index) >= mColours.size())
        mColours.resize(size_t(index) + 1, Color(0, 0, 0, 255));
    mColours[size_t(index)] = colour;
    Invalidate();
}

Color Widget::GetColourEntry(int32_t index, const Color& fallback)
{
    if (index < 0 || size_t(index) >= mColours.size())
        return fallback;
    return mColours[size_t(index)];
}

// The reference points into mColours, so it must not be kept across a call that clears or grows
// the table; copy the colour instead.
const Color& Widget::GetColourEntry(int32_t index)
{
    static const Color black(0, 0, 0, 255);
    if (index < 0 || size_t(index) >= mColours.size())
        return black;
    return mColours[size_t(index)];
}

void Widget::SetInactive(bool disabled)
{
    if (disabled == mDisabled)
        return;
    mDisabled = disabled;
    // A disabled widget must not stay on as the manager's current target.
    if (disabled && mManager)
        mManager->ForgetWidget(this);
    Invalidate();
    if (!disabled && mManager && ContainsPoint(mManager->mLastMouseX, mManager->mLastMouseY))
        mManager->SetMousePosition(mManager->mLastMouseX, mManager->mLastMouseY);
}

void Widget::ShowHandCursor(bool hand)
{
    if (mManager && mManager->mApp)
        mManager->mApp->SetCursor(hand ? CURSOR_HAND : CURSOR_POINTER);
}

void Widget::SetSize(int32_t width, int32_t height)
{
    SetBounds(mX, mY, width, height);
}

void Widget::SetBounds(const Rect& rect)
{
    SetBounds(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (x == mX && y == mY && width == mWidth && height == mHeight)
        return;
    // Must come before the fields change: the overlap tests read the current bounds, and it is the
    // old area that has to be uncovered.
    InvalidateFully();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    Invalidate();
    if (mManager && mRecheckMouseOnResize)
        mManager->RecheckMouse();
}

void Widget::MoveTo(int32_t x, int32_t y)
{
    SetBounds(x, y, mWidth, mHeight);
}

bool Widget::AcceptsFocus()
{
    return mAcceptsFocus;
}

void Widget::DrawOnTop(Graphics* g, int32_t)
{
    DrawOnTop(g);
}

void Widget::DrawOnTop(Graphics*) {}

void Widget::OnFocusGained()
{
    mHasFocus = true;
}

void Widget::OnFocusLost()
{
    mHasFocus = false;
}

void Widget::OnChar(wchar_t) {}

void Widget::OnKeyDown(int32_t key)
{
    if (key != 0x09 || !mManager)
        return;
    // With Shift held and no mTabPrevious the focus stays where it is; it does not fall through to
    // mTabNext.
    if (mManager->mKeyDown[0x10]) {
        if (mTabPrevious)
            mManager->SetFocusWidget(mTabPrevious);
    } else if (mTabNext) {
        mManager->SetFocusWidget(mTabNext);
    }
}

void Widget::OnKeyUp(int32_t) {}
void Widget::OnMouseEnter() {}
void Widget::OnMouseLeave() {}
void Widget::OnMouseMove(int32_t, int32_t) {}
void Widget::OnMouseDown(int32_t, int32_t, int32_t, int32_t) {}

void Widget::OnMouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    // Tested first, because 3 would otherwise pass as a left click with a count of 3. For the rest
    // the sign gives the button and the size the count: -2 becomes button 1, count 2.
    if (clickCode == CLICK_MIDDLE)
        OnMouseDown(x, y, 2, 1);
    else if (clickCode >= 0)
        OnMouseDown(x, y, 0, clickCode);
    else
        OnMouseDown(x, y, 1, -clickCode);
}

void Widget::OnMouseUp(int32_t, int32_t, int32_t, int32_t) {}

void Widget::OnMouseUp(int32_t x, int32_t y, int32_t clickCode)
{
    OnMouseUp(x, y);
    if (clickCode == CLICK_MIDDLE)
        OnMouseUp(x, y, 2, 1);
    else if (clickCode >= 0)
        OnMouseUp(x, y, 0, clickCode);
    else
        OnMouseUp(x, y, 1, -clickCode);
}

void Widget::OnMouseUp(int32_t, int32_t) {}
void Widget::OnMouseDrag(int32_t, int32_t) {}
void Widget::OnMouseWheel(int32_t) {}

bool Widget::HitTestPoint(int32_t, int32_t)
{
    return true;
}

// Counts the powers of ten that n reaches: 9 gives 1, 10 gives 2, 2147483647 gives 10. Zero and
// negative numbers give 1.
int32_t Widget::CountDigits(int32_t n)
{
    int32_t count = 1;
    // 64 bits: the power passes 2^31 on the way to ten digits.
    for (int64_t p = 10; n >= p; p *= 10)
        ++count;
    return count;
}

void Widget::DrawNumberFromDigitStrip(Graphics* g, int32_t n, int32_t x, int32_t y, Image* digits,
                                      int32_t spacing)
{
    if (!digits)
        return;
    const int32_t count = CountDigits(n);
    // Becomes 10^count, which for ten digits does not fit in 32 bits. The loop below divides
    // before it uses it, so 305 starts at 1000 and yields 305 / 100 = 3, then 30 % 10 = 0, then 5.
    int64_t p = 1;
    for (int32_t i = 0; i < count; ++i)
        p *= 10;
    const int32_t cellWidth = digits->GetWidth() / 10;
    for (int32_t i = 0; i < count; ++i) {
        p /= 10;
        const int32_t d = int32_t((n / p) % 10);
        const int32_t cellX = x + i * (cellWidth + spacing);
        // A fresh copy for each digit, so that the clips do not add up. The whole strip is drawn
        // shifted left by d cells, and the clip leaves just the wanted digit showing.
        Graphics copy(*g);
        copy.ClipRect(cellX, y, cellWidth, digits->GetHeight());
        copy.DrawImage(digits, cellX - d * cellWidth, y);
    }
}

bool Widget::ContainsPoint(int32_t x, int32_t y)
{
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

Rect Widget::GetInnerRect()
{
    return Rect(mX + mInsets.mLeft, mY + mInsets.mTop, mWidth - mInsets.mLeft - mInsets.mRight,
                mHeight - mInsets.mTop - mInsets.mBottom);
}

// The order matters: children go first, then the manager's references, then the hook, and mManager
// is cleared last. The parent link must still be there, or the redraw request would not reach the
// widgets around this one.
void Widget::DetachFromManager()
{
    if (!mManager)
        return;
    WidgetManager* manager = mManager;
    // A copy, because detaching runs hooks that may change mChildren during the loop.
    const std::vector<Widget*> children(mChildren.begin(), mChildren.end());
    for (Widget* child : children)
        child->DetachFromManager();
    manager->ForgetWidget(this);
    // The modal stack remembers widgets to return to later; a record must not lead back to one
    // that has left.
    for (ModalRecord& record : manager->mModalStack) {
        if (record.mPrevBaseModalWidget == this)
            record.mPrevBaseModalWidget = nullptr;
        if (record.mPrevFocusWidget == this)
            record.mPrevFocusWidget = nullptr;
    }
    OnDetached(manager);
    InvalidateChildFully(this);
    mManager = nullptr;
}

} // namespace Kit
