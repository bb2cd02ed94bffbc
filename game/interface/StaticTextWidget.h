// A fixed text in a font, left-aligned, centred or right-aligned in the widget's bounds.
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/widgets/Widget.h"

#include <cstdint>
#include <string>

namespace Kit {

class Font;

class StaticTextWidget : public Widget
{
public:
    // Black text, left-aligned; the mouse passes through to the widgets below.
    StaticTextWidget(Font* textFont, const std::wstring& initialText);
    ~StaticTextWidget() override;
    // The text on the baseline at the font's height: at x 0 (left), at half the width (centred)
    // or ending at the width (right); other justifications draw nothing.
    void OnDraw(Graphics* g) override;
    void MoveTo(int32_t x, int32_t y) override;
    virtual void MoveBy(int32_t dx, int32_t dy);

    std::wstring text;
    Color color = Color(0, 0, 0, 255);
    int32_t justification = -1; // -1 left, 0 centred, 1 right
    Font* font = nullptr;       // owned by the resource manager
};

} // namespace Kit
