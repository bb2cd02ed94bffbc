/*
 * Shows one cel of the image named in the description, centred in the bounds, or nothing without
 * an image.
 */
#include "tavro/NImage.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "tavro/detail/ControlKeys.h"

namespace Kit {

NImage::NImage(const SharedPtr<XmlControl>& description, IDialog* parent) : NControl(description, parent)
{
    mMouseVisible = false;
    SetUp();
}

void NImage::SetUp()
{
    const SharedPtr<XmlStyle> set = Attributes();
    mName = mDescription ? mDescription->GetId() : std::string();
    mImage = detail::KeyImage(*set, "image");
    int32_t x, y, w, h;
    ResolveBounds(mImage, x, y, w, h);
    SetBounds(x, y, w, h);
}

void NImage::OnDraw(Graphics* g)
{
    if (!mImage) return;
    // A cel 60 wide in a control 100 wide starts at 20; a larger cel gets a negative offset.
    g->DrawImageCel(mImage, (mWidth - mImage->GetCelWidth()) / 2, (mHeight - mImage->GetCelHeight()) / 2, mCel);
}

} // namespace Kit
