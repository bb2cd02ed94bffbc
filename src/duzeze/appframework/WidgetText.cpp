// The widget base's text drawing: centred lines, tagged and wrapped text.
#include "duzeze/appframework/Graphics.h"
#include "duzeze/appframework/Widget.h"

namespace Kit {
namespace detail {

// Text drawing waits for the font layer; until it is in, text draws nothing and measures 0.
inline int32_t StandInTextWidth(Graphics*, const std::wstring&) { return 0; }

} // namespace detail

Rect Widget::DrawCenteredLine(Graphics* g, int32_t y, const std::wstring& text, const Color&, const Color&,
                              const Point& shadowOffset)
{
    const int32_t w = detail::StandInTextWidth(g, text);
    const int32_t x = (mWidth - w) / 2;
    return Rect(x + std::min(shadowOffset.mX, 0), y + std::min(shadowOffset.mY, 0),
                w + std::abs(shadowOffset.mX), std::abs(shadowOffset.mY));
}

Rect Widget::DrawCenteredLine(Graphics* g, int32_t y, const std::wstring& text)
{
    const int32_t w = detail::StandInTextWidth(g, text);
    return Rect((mWidth - w) / 2, y, w, 0);
}

int32_t Widget::DrawTaggedString(Graphics*, const std::wstring&, int32_t, int32_t, int32_t)
{
    return 0;
}

int32_t Widget::DrawWrappedText(Graphics*, const Rect&, const std::wstring&, int32_t, int32_t)
{
    return 0;
}

int32_t Widget::MeasureWrappedHeight(Graphics*, int32_t, const std::wstring&, int32_t)
{
    return 0;
}

} // namespace Kit
