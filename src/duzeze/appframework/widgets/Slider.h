// A value from 0.0 to 1.0 shown as a thumb on a three-part track; dragged or clicked with the mouse.
#pragma once

#include "duzeze/appframework/widgets/Widget.h"

#include <string>

namespace Kit {

class Image;
class SliderListener;

class Slider : public Widget
{
public:
    SliderListener* mListener;
    double mValue = 0.0;
    // Three equal parts: start cap, middle (tiled), end cap.
    Image* mTrackImage;
    Image* mThumbImage;
    int32_t mThumbCel = 0;
    bool mDragging = false;
    // Where along the thumb it was grabbed.
    int32_t mGrabOffsetX = 0;
    int32_t mGrabOffsetY = 0;
    // Kept free at both ends of a vertical track.
    int32_t mEndInset = 5;
    bool mHorizontal = true;

    Slider(Image* trackImage, Image* thumbImage, const std::string& name, SliderListener* listener);

    // Clamps to 0.0 to 1.0; the listener is not told.
    virtual void SetSliderValue(double value);

    void OnDraw(Graphics* g) override;
    void OnMouseLeave() override;
    void OnMouseMove(int32_t x, int32_t y) override;
    using Widget::OnMouseDown;
    using Widget::OnMouseUp;
    void OnMouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void OnMouseUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;

private:
    int32_t ThumbWidth() const;
    int32_t ThumbHeight() const;
    // The thumb's start and size along the track.
    int32_t ThumbStart() const;
    int32_t ThumbSize() const;
    void SetAppCursor(int32_t kind);
};

} // namespace Kit
