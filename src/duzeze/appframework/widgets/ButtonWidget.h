// The framework's push button: a label and optional images for its normal, mouse-over, pressed and
// disabled looks; hover and press sounds; presses, clicks and hovering reported to its listener.
#pragma once

#include "duzeze/appframework/widgets/Widget.h"

#include <string>

namespace Kit {

class WidgetHost;
class ButtonListener;
class Font;
class Image;

class ButtonWidget : public Widget
{
public:
    std::wstring mLabel;
    // 0 centred, 1 right-aligned, anything else at the left edge.
    int32_t mLabelJustify = 0;
    // Owned copy; created on the first draw of a labelled button without one.
    Font* mFont = nullptr;
    Image* mButtonImage = nullptr;
    Image* mOverImage = nullptr;
    Image* mDownImage = nullptr;
    Image* mDisabledImage = nullptr;
    int32_t mButtonCel = 0;
    int32_t mOverCel = 0;
    int32_t mDownCel = 0;
    int32_t mDisabledCel = 0;
    int32_t mTextOffsetY = 0;
    int32_t mTextOffsetX = 0;
    ButtonListener* mButtonListener;
    // -1: none.
    int32_t mHoverSoundId;
    int32_t mPressSoundId;

    // Colour entries: 0 label, 1 label while over, 2 dark, 3 light and 4 medium outline, 5 background.
    ButtonWidget(const std::string& id, ButtonListener* listener, int32_t hoverSoundId = -1,
                 int32_t pressSoundId = -1);
    ~ButtonWidget() override;

    virtual void DrawButtonPart(Graphics* g, Image* image, int32_t x, int32_t y, int32_t cel);
    // Keeps a copy of the font; the font must not be null.
    virtual void SetFont(Font* font);
    // Pressed, with the mouse over it, and enabled.
    virtual bool IsButtonDown();

    void OnUpdate() override;
    void OnDraw(Graphics* g) override;
    void SetInactive(bool disabled) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int32_t x, int32_t y) override;
    using Widget::OnMouseDown;
    using Widget::OnMouseUp;
    void OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;
    void OnMouseUp(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;

protected:
    // Whether entering or leaving changes the look.
    bool HoverChangesLook();
    WidgetHost* GetApp() const;
};

} // namespace Kit
