// A two-state box drawn from two images (or as a plain box with a cross) that toggles on a click.
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/Rect.h"
#include "duzeze/appframework/widgets/Widget.h"

#include <string>

namespace Kit {

class CheckboxListener;
class Image;

class Checkbox : public Widget
{
public:
    // May be null.
    CheckboxListener* mListener;
    bool mChecked = false;
    Image* mUncheckedImage;
    Image* mCheckedImage;
    int32_t mUncheckedCel = 0;
    int32_t mCheckedCel = 0;
    // When its width is not 0, the cel of the state is stretched into the state's rectangle.
    Rect mCheckedRect;
    Rect mUncheckedRect;
    // The plain box without images.
    Color mOutlineColour = Color(255, 255, 255, 255);
    Color mFillColour = Color(80, 80, 80, 255);
    Color mCrossColour = Color(255, 255, 0, 255);

    Checkbox(Image* uncheckedImage, Image* checkedImage, const std::string& name, CheckboxListener* listener);

    // Stores the state (also when unchanged); tells the listener when notify is set.
    virtual void SetTicked(bool checked, bool notify = true);
    virtual bool IsTicked();

    void OnDraw(Graphics* g) override;
    // Any button toggles; each press of a double click toggles again.
    void OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;
    void OnMouseDown(int32_t x, int32_t y, int32_t clickCode) override;
};

} // namespace Kit
