// Default measuring and drawing of the font interface.
#include "duzeze/appframework/graphics/Font.h"

namespace Kit {

int32_t Font::MeasureString(const std::wstring&)
{
    return 0;
}

int32_t Font::MeasureWidestLine(const std::wstring&)
{
    return 0;
}

int32_t Font::MeasureChar(wchar_t ch)
{
    return MeasureString(std::wstring(1, ch));
}

int32_t Font::MeasureCharKerned(wchar_t ch, wchar_t)
{
    return MeasureChar(ch);
}

void Font::DrawText(Graphics*, int32_t, int32_t, const std::wstring&, const Color&, const Rect&) {}

} // namespace Kit
