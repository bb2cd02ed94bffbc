// A font for tests: every character 6 pixels wide, height 10, ascent 8; draws nothing.
#pragma once

#include "duzeze/appframework/graphics/Font.h"

#include <string>

namespace testfont {

class StubFont : public Kit::Font
{
public:
    StubFont()
    {
        mAscent = 8;
        mHeight = 10;
    }
    int32_t MeasureChar(wchar_t) override { return 6; }
    int32_t MeasureString(const std::wstring& text) override { return int32_t(text.size()) * 6; }
    void DrawText(Kit::Graphics*, int32_t, int32_t, const std::wstring&, const Kit::Color&, const Kit::Rect&) override {}
    Kit::Font* Clone() override { return new StubFont(*this); }
};

} // namespace testfont
