// The framework's check box.
#include "duzeze/appframework/widgets/Checkbox.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/widgets/CheckboxListener.h"

namespace Kit {

// Holds one boolean and draws it as one of two cels, as a stretched cel or as a plain box with a
// cross. A press flips the state at once, without waiting for the release. Clicks change mChecked
// directly and do not pass through SetTicked, so overriding SetTicked does not catch them; both
// paths store, notify and then invalidate.
Checkbox::Checkbox(Image* uncheckedImage, Image* checkedImage, const std::string& name,
                   CheckboxListener* listener)
    : mListener(listener), mUncheckedImage(uncheckedImage), mCheckedImage(checkedImage)
{
    mName = name;
    mHandCursor = true;
}

// The state is stored first, so IsTicked already gives the new value inside the callback. A
// listener that always sets this same box must pass notify as false, or the two call each other
// endlessly.
void Checkbox::SetTicked(bool checked, bool notify)
{
    mChecked = checked;
    if (notify && mListener)
        mListener->OnCheckboxChecked(this, mChecked);
    Invalidate();
}

bool Checkbox::IsTicked()
{
    return mChecked;
}

void Checkbox::OnMouseDown(int32_t, int32_t, int32_t, int32_t)
{
    mChecked = !mChecked;
    if (mListener)
        mListener->OnCheckboxChecked(this, mChecked);
    Invalidate();
}

void Checkbox::OnMouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    Widget::OnMouseDown(x, y, clickCode);
    Invalidate();
}

void Checkbox::OnDraw(Graphics* g)
{
    // The width of mCheckedRect alone selects between plain and stretched drawing, even for the
    // unchecked state.
    if (mCheckedRect.mWidth == 0 && mCheckedImage && mUncheckedImage) {
        if (mChecked)
            g->DrawImageCel(mCheckedImage, 0, 0, mCheckedCel);
        else
            g->DrawImageCel(mUncheckedImage, 0, 0, mUncheckedCel);
    } else if (mCheckedRect.mWidth != 0 && mUncheckedImage) {
        // The stretched form is set up only together with both images.
        if (mChecked) {
            if (mCheckedImage)
                g->DrawImageCelStretched(mCheckedImage, mCheckedRect, mCheckedCel);
        } else {
            g->DrawImageCelStretched(mUncheckedImage, mUncheckedRect, mUncheckedCel);
        }
    } else if (!mCheckedImage && !mUncheckedImage) {
        g->SetColor(mOutlineColour);
        // The outline colour covers the whole box and the fill then leaves a one-pixel border: a
        // 20 by 20 box gets an 18 by 18 fill at 1, 1.
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(mFillColour);
        g->FillRect(1, 1, mWidth - 2, mHeight - 2);
        if (mChecked) {
            g->SetColor(mCrossColour);
            g->DrawLine(1, 1, mWidth - 2, mHeight - 2);
            g->DrawLine(mWidth - 1, 1, 1, mHeight - 2);
        }
    }
}

} // namespace Kit
