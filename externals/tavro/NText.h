// The label of the XML dialogs: word-wrapped lines of text aligned inside the control's rectangle,
// in one font and colour. It takes no input.
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/NControl.h"

#include <cstdint>
#include <string>

namespace Kit {

class Font;

class NText : public Widget, public NControl
{
public:
    // The description's id (the widget's own name stays empty).
    std::string mId;
    // The alpha the text is drawn with (the text colour's own alpha is not used).
    int32_t mAlpha = 255;
    std::wstring mText;
    Color mTextColor;
    // -1 left, 0 centred, 1 right; anything else draws nothing.
    int32_t mHAlign = -1;
    // -1 top, 0 centred, 1 bottom.
    int32_t mVAlign = -1;
    // Not owned.
    Font* mFont = nullptr;
    int32_t mHorTextShift = 0;
    int32_t mVerTextShift = 0;

    // A plain label: no description, no parent; the owner sets font, colour, text and bounds.
    NText();
    NText(const SharedPtr<XmlControl>& description, IDialog* parent);

    // Stores the text with every backslash-n made a line break; does not invalidate.
    void SetText(const std::wstring& text);
    void SetFont(Font* font) { mFont = font; }
    void SetTextColor(const Color& colour) { mTextColor = colour; }
    virtual void MoveBy(int32_t dx, int32_t dy);

    void OnDraw(Graphics* g) override;

private:
    void SetUp();
};

} // namespace Kit
