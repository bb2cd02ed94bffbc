// The dialog backdrop.
#include "game/BlackWidget.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"

#include <algorithm>

namespace Kit {
namespace {
// Without an application the size is 0, so the backdrop can still be constructed.
int32_t ScreenWidth() { return gApp ? gApp->mWidth : 0; }
int32_t ScreenHeight() { return gApp ? gApp->mHeight : 0; }
} // namespace

BlackWidget::BlackWidget()
{
    mClip = false;
    mHasTransparentParts = true;
    mTranslucent = true;
    SetBounds(0, 0, ScreenWidth(), ScreenHeight());
}

BlackWidget::~BlackWidget() = default;

void BlackWidget::OnDraw(Graphics* g)
{
    Widget::OnDraw(g);
    g->SetColor(Color(0, 0, 0, 128));
    const int32_t w = ScreenWidth(), h = ScreenHeight();
    const Rect area(mX, mY, w, h);
    const Rect hidden = mHiddenAfter ? mHiddenAfter(*g, area) : Rect();
    // A band that is empty or does not span the full width cannot be left out as whole rows, so
    // everything is darkened.
    if (hidden.mWidth <= 0 || hidden.mHeight <= 0 || hidden.mX > area.mX ||
        hidden.mX + hidden.mWidth < area.mX + area.mWidth) {
        g->FillRect(0, 0, w, h);
        return;
    }
    // Fill rows are relative to the widget, hence the subtraction of mY. Clamping bottom to at
    // least top keeps both strips within the height: with mY 0 and height 600, a band at 100 of
    // height 400 darkens rows 0 to 99 and 500 to 599.
    const int32_t top = std::clamp(hidden.mY - mY, 0, h);
    const int32_t bottom = std::clamp(hidden.mY + hidden.mHeight - mY, top, h);
    if (top > 0) g->FillRect(0, 0, w, top);
    if (bottom < h) g->FillRect(0, bottom, w, h - bottom);
}

} // namespace Kit
