/*
 * Sets up the framework slider from a dialog description, with the parent dialog as its listener.
 * The track image is the reference for the rectangle.
 */
#include "tavro/NSlider.h"

#include "duzeze/appframework/graphics/Image.h"
#include "tavro/IDialog.h"
#include "tavro/detail/ControlKeys.h"

#include <algorithm>

namespace Kit {

NSlider::NSlider(const SharedPtr<XmlControl>& description, IDialog* parent)
    : Slider(nullptr, nullptr, std::string(), parent ? static_cast<SliderListener*>(parent) : nullptr),
      NControl(description, parent)
{
    SetUp();
}

void NSlider::SetUp()
{
    const SharedPtr<XmlStyle> set = Attributes();
    mName = mDescription ? mDescription->GetId() : std::string();

    if (Image* track = detail::KeyImage(*set, "track")) {
        mTrackImage = track;
        mImageHeight = track->GetCelHeight();
    }
    if (Image* thumb = detail::KeyImage(*set, "thumb")) {
        mThumbImage = thumb;
        mImageHeight = std::max(mImageHeight, thumb->GetCelHeight());
    }
    mHorizontal = !set->GetAttributeBool("vertical");

    int32_t x, y, w, h;
    ResolveBounds(mTrackImage, x, y, w, h);
    // ResolveBounds sees only the track, so an "image" height is replaced afterwards: a track of
    // 12 and a thumb of 20 give 20.
    if (set->GetRectString("h") == "image") h = mImageHeight;
    SetBounds(x, y, w, h);
}

} // namespace Kit
