/*
 * Draws one text at an anchor chosen by its justification, then gives the graphics context back
 * its font and colour.
 */
#include "game/interface/StaticTextWidget.h"

#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"

namespace Kit {

StaticTextWidget::StaticTextWidget(Font* textFont, const std::wstring& initialText)
    : text(initialText), font(textFont)
{
    mMouseVisible = false;
}

StaticTextWidget::~StaticTextWidget() = default;

void StaticTextWidget::OnDraw(Graphics* g)
{
    if (justification < -1 || justification > 1) return;
    Font* savedFont = g->GetFont();
    const Color savedColor = g->GetColor();
    g->SetFont(font);
    g->SetColor(color);
    const int32_t baseline = font ? font->GetHeight() : 0;
    // The anchor goes with the justification passed below: in a widget 200 wide it is 0, 100 or
    // 200.
    const int32_t x = justification == -1 ? 0 : justification == 0 ? mWidth / 2 : mWidth;
    g->DrawTaggedString(text, x, baseline, -1, justification, true, 0, -1);
    g->SetFont(savedFont);
    g->SetColor(savedColor);
}

void StaticTextWidget::MoveTo(int32_t x, int32_t y)
{
    Widget::MoveTo(x, y);
}

void StaticTextWidget::MoveBy(int32_t dx, int32_t dy)
{
    // Goes through the virtual MoveTo, so a subclass that overrides it also handles relative
    // moves.
    MoveTo(mX + dx, mY + dy);
}

} // namespace Kit
