// A font for widget tests: every character 6 pixels wide, control characters 0 (or, when asked,
// also 6), height 10, ascent 8; draws nothing, but writes down each text it is asked to draw with
// the place it was given (relative to the drawing widget).
#pragma once

#include "duzeze/appframework/graphics/Font.h"

#include <string>
#include <vector>

namespace widgettest {

class TestFont : public Kit::Font
{
public:
    struct Drawn
    {
        std::wstring text;
        int32_t x, y;
        bool operator==(const Drawn&) const = default;
    };
    bool controlWidth = false;
    std::vector<Drawn> drawn;

    explicit TestFont(bool measureControls = false) : controlWidth(measureControls)
    {
        mAscent = 8;
        mHeight = 10;
    }

    int32_t MeasureChar(wchar_t ch) override { return ch < 0x20 && !controlWidth ? 0 : 6; }
    int32_t MeasureString(const std::wstring& text) override
    {
        int32_t width = 0;
        for (wchar_t ch : text)
            width += MeasureChar(ch);
        return width;
    }
    void DrawText(Kit::Graphics*, int32_t x, int32_t y, const std::wstring& text, const Kit::Color&,
                  const Kit::Rect&) override
    {
        drawn.push_back({text, x, y});
    }
    Kit::Font* Clone() override { return new TestFont(*this); }
};

} // namespace widgettest
