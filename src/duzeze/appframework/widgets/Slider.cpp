// The framework's slider.
#include "duzeze/appframework/widgets/Slider.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/widgets/SliderListener.h"
#include "duzeze/appframework/widgets/WidgetHost.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <algorithm>

namespace Kit {

// Keeps a value from 0.0 to 1.0, draws it as a thumb on a track and lets the mouse change it. A
// press either grabs the thumb, after which drags are turned into values, or jumps to the pressed
// point. ThumbStart turns the value into pixels and OnMouseDrag does the reverse, so these
// formulas and the matching ones in OnDraw must change together. Drags and releases reach the
// listener; SetSliderValue does not.
Slider::Slider(Image* trackImage, Image* thumbImage, const std::string& name, SliderListener* listener)
    : mListener(listener), mTrackImage(trackImage), mThumbImage(thumbImage)
{
    mName = name;
}

void Slider::SetSliderValue(double value)
{
    mValue = std::clamp(value, 0.0, 1.0);
    Invalidate();
}

int32_t Slider::ThumbWidth() const
{
    return mThumbImage ? mThumbImage->GetCelWidth() : 0;
}

int32_t Slider::ThumbHeight() const
{
    return mThumbImage ? mThumbImage->GetCelHeight() : 0;
}

// The value is spread over the room the thumb leaves free, so 1.0 puts its far edge at the end of
// the travel. With a 20 pixel thumb at 0.5, a horizontal track of 200 gives 180 * 0.5 = 90, and a
// vertical one of 210 with insets of 5 gives 180 * 0.5 + 5 = 95.
int32_t Slider::ThumbStart() const
{
    if (mHorizontal)
        return int32_t((mWidth - ThumbWidth()) * mValue);
    return int32_t((mHeight - ThumbHeight() - 2 * mEndInset) * mValue) + mEndInset;
}

int32_t Slider::ThumbSize() const
{
    return mHorizontal ? ThumbWidth() : ThumbHeight();
}

void Slider::SetAppCursor(int32_t kind)
{
    if (mManager && mManager->mApp)
        mManager->mApp->SetCursor(kind);
}

void Slider::OnDraw(Graphics* g)
{
    if (mTrackImage) {
        const int32_t partWidth = mHorizontal ? mTrackImage->GetWidth() / 3 : mTrackImage->GetWidth();
        const int32_t partHeight = mHorizontal ? mTrackImage->GetHeight() : mTrackImage->GetHeight() / 3;
        if (mHorizontal) {
            const int32_t y0 = (mHeight - partHeight) / 2;
            g->DrawImageRect(mTrackImage, 0, y0, Rect(0, 0, partWidth, partHeight));
            const int32_t middle = mWidth - 2 * partWidth;
            if (partWidth > 0 && middle > 0) {
                // The clip goes on a copy, so the end cap below is still drawn unclipped through
                // g.
                Graphics clipped(*g);
                clipped.ClipRect(partWidth, y0, middle, partHeight);
                // Rounded up so that no gap is left before the end cap; the clip cuts the surplus.
                // With parts of 10 and a widget of 105, the middle is 85 and takes 9 copies, the
                // last one half visible.
                const int32_t copies = (middle + partWidth - 1) / partWidth;
                for (int32_t i = 0; i < copies; ++i)
                    clipped.DrawImageRect(mTrackImage, partWidth * (i + 1), y0,
                                          Rect(partWidth, 0, partWidth, partHeight));
            }
            g->DrawImageRect(mTrackImage, mWidth - partWidth, y0, Rect(2 * partWidth, 0, partWidth, partHeight));
        } else {
            g->DrawImageRect(mTrackImage, 0, 0, Rect(0, 0, partWidth, partHeight));
            const int32_t middle = mHeight - 2 * partHeight;
            if (partHeight > 0 && middle > 0) {
                Graphics clipped(*g);
                clipped.ClipRect(0, partHeight, partWidth, middle);
                const int32_t copies = (middle + partHeight - 1) / partHeight;
                for (int32_t i = 0; i < copies; ++i)
                    clipped.DrawImageRect(mTrackImage, 0, partHeight * (i + 1),
                                          Rect(0, partHeight, partWidth, partHeight));
            }
            g->DrawImageRect(mTrackImage, 0, mHeight - partHeight, Rect(0, 2 * partHeight, partWidth, partHeight));
        }
    }
    if (mThumbImage) {
        const int32_t w = ThumbWidth(), h = ThumbHeight();
        const int32_t x = mHorizontal ? int32_t((mWidth - w) * mValue) : (mWidth - w) / 2;
        const int32_t y = mHorizontal ? (mHeight - h) / 2 : int32_t((mHeight - h - 2 * mEndInset) * mValue) + mEndInset;
        g->DrawImageCel(mThumbImage, x, y, mThumbCel);
    }
}

void Slider::OnMouseMove(int32_t x, int32_t y)
{
    const int32_t along = mHorizontal ? x : y;
    const int32_t start = ThumbStart();
    SetAppCursor(along >= start && along < start + ThumbSize() ? CURSOR_DRAGGING : CURSOR_POINTER);
}

void Slider::OnMouseLeave()
{
    // During a drag the pointer may leave the slider, and the dragging cursor stays until the
    // release.
    if (!mDragging)
        SetAppCursor(CURSOR_POINTER);
}

void Slider::OnMouseDown(int32_t x, int32_t y, int32_t)
{
    const int32_t along = mHorizontal ? x : y;
    const int32_t start = ThumbStart();
    if (along >= start && along < start + ThumbSize()) {
        SetAppCursor(CURSOR_DRAGGING);
        mDragging = true;
        if (mHorizontal)
            mGrabOffsetX = along - start;
        else
            mGrabOffsetY = along - start;
    } else if (mHorizontal) {
        // Dividing by the full width keeps the thumb under the pointer: with width 200 and a thumb
        // of 20, a press at 50 gives 0.25 and a thumb from 45 to 65. mDragging stays false, so
        // moving on with the button held changes nothing.
        SetSliderValue(mWidth != 0 ? double(x) / double(mWidth) : 0.0);
    } else {
        SetSliderValue(mHeight != 0 ? double(y) / double(mHeight) : 0.0);
    }
}

void Slider::OnMouseDrag(int32_t x, int32_t y)
{
    if (!mDragging)
        return;
    // A thumb as long as the track cannot move.
    const int32_t travel = mHorizontal ? mWidth - ThumbWidth() : mHeight - ThumbHeight() - 2 * mEndInset;
    // This also keeps the division below from having a zero divisor.
    if (travel <= 0)
        return;
    // Taking off the grab offset keeps the thumb from jumping to the pointer. Grabbed 5 pixels in,
    // with a travel of 180, a pointer at 95 gives 90 / 180 = 0.5.
    const double moved = mHorizontal ? double(x - mGrabOffsetX) : double(y - mGrabOffsetY - mEndInset);
    const double value = std::clamp(moved / double(travel), 0.0, 1.0);
    if (value == mValue)
        return;
    mValue = value;
    if (mListener)
        mListener->OnSliderValueChanged(this, mValue);
    Invalidate();
}

// Reached through Widget's three-argument OnMouseUp. After a press on the bare track this is the
// call that tells the listener the new value, since SetSliderValue stays silent.
void Slider::OnMouseUp(int32_t, int32_t)
{
    mDragging = false;
    SetAppCursor(CURSOR_POINTER);
    if (mListener)
        mListener->OnSliderValueChanged(this, mValue);
}

} // namespace Kit
