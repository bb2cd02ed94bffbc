// The widget base's text drawing: centred lines, tagged and wrapped text.
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/widgets/Widget.h"

#include <algorithm>
#include <cstdlib>

namespace Kit {

// Draws the shadow first so that the text covers it, and returns the area both take up; y is the
// baseline. With mWidth 200 and a text 80 wide, x is 60. A shadow offset of (-2, 3) then gives a
// left edge of 58 and a width of 82, leaves the top alone and adds 3 to the height. Without a font
// nothing is drawn and the result is a default Rect.
Rect Widget::DrawCenteredLine(Graphics* g, int32_t y, const std::wstring& text, const Color& colour,
                              const Color& shadowColour, const Point& shadowOffset)
{
    Font* font = g->GetFont();
    if (!font)
        return Rect();
    const int32_t w = font->MeasureString(text);
    const int32_t x = (mWidth - w) / 2;
    g->SetColor(shadowColour);
    g->DrawString(text, x + shadowOffset.mX, y + shadowOffset.mY);
    g->SetColor(colour);
    g->DrawString(text, x, y);
    return Rect(x + std::min(shadowOffset.mX, 0), y - font->GetAscent() + std::min(shadowOffset.mY, 0),
                w + std::abs(shadowOffset.mX), font->GetHeight() + std::abs(shadowOffset.mY));
}

Rect Widget::DrawCenteredLine(Graphics* g, int32_t y, const std::wstring& text)
{
    Font* font = g->GetFont();
    if (!font)
        return Rect();
    const int32_t w = font->MeasureString(text);
    // A text wider than the widget sticks out on both sides: 130 in a width of 100 starts at -15.
    const int32_t x = (mWidth - w) / 2;
    g->DrawString(text, x, y);
    return Rect(x, y - font->GetAscent(), w, font->GetHeight());
}

int32_t Widget::DrawTaggedString(Graphics* g, const std::wstring& text, int32_t x, int32_t y, int32_t width,
                                 int32_t justification)
{
    // Colour tags are switched on for this call only; the caller's setting is put back because the
    // Graphics object stays in use afterwards.
    const bool tags = g->mWriteColoredString;
    g->mWriteColoredString = true;
    const int32_t drawn = g->DrawTaggedString(text, x, y, width, justification, true, 0, -1, -1);
    g->mWriteColoredString = tags;
    return drawn;
}

int32_t Widget::DrawWrappedText(Graphics* g, const Rect& rect, const std::wstring& text, int32_t lineSpacing,
                                int32_t justification)
{
    const bool tags = g->mWriteColoredString;
    g->mWriteColoredString = true;
    const int32_t height = g->DrawWrappedText(rect, text, lineSpacing, justification);
    // Restored after drawing, so later strings treat tags as the caller chose.
    g->mWriteColoredString = tags;
    return height;
}

int32_t Widget::MeasureWrappedHeight(Graphics* g, int32_t width, const std::wstring& text, int32_t lineSpacing)
{
    return g->MeasureWrappedHeight(width, text, lineSpacing);
}

} // namespace Kit
