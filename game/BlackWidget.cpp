// The dialog backdrop.
#include "game/BlackWidget.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"

namespace Kit {
namespace {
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
    g->FillRect(0, 0, ScreenWidth(), ScreenHeight());
}

} // namespace Kit
