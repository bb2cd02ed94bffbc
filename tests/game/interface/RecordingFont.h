// A measuring font for the interface tests that records every run of text it is asked to draw.
#pragma once

#include "game/BoardTestSupport.h"

#include "duzeze/appframework/core/Color.h"

#include <algorithm>
#include <string>
#include <vector>

namespace interfacetest {

struct DrawnText
{
    int32_t x;
    int32_t y;
    std::wstring text;
    Kit::Color color;
};

// Every character 6 pixels wide, ascent 8 with padding 2, height 10.
class RecordingFont : public boardtest::StubFont
{
public:
    std::vector<DrawnText>* drawn;
    explicit RecordingFont(std::vector<DrawnText>* log) : drawn(log) { mAscentPadding = 2; }
    void DrawText(Kit::Graphics*, int32_t x, int32_t y, const std::wstring& text, const Kit::Color& color,
                  const Kit::Rect&) override
    {
        if (!text.empty()) drawn->push_back({x, y, text, color});
    }
    int32_t MeasureWidestLine(const std::wstring& text) override
    {
        int32_t widest = 0, line = 0;
        for (wchar_t ch : text) {
            line = (ch == L'\n' || ch == L'\r') ? 0 : line + 6;
            widest = std::max(widest, line);
        }
        return widest;
    }
    Kit::Font* Clone() override { return new RecordingFont(*this); }
};

} // namespace interfacetest
