/*
 * Fills a framework button from an XML description. The constructor initialises both bases, with
 * the dialog as the button's listener, and then SetUp reads the attributes. The bounds come last
 * because they need the image chosen before them.
 */
#include "tavro/NButton.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Image.h"
#include "tavro/IDialog.h"
#include "tavro/detail/ControlKeys.h"

namespace Kit {

NButton::NButton(const SharedPtr<XmlControl>& description, IDialog* parent)
    : ButtonWidget(std::string(), parent ? static_cast<ButtonListener*>(parent) : nullptr, -1, -1),
      NControl(description, parent)
{
    SetUp();
}

void NButton::SetUp()
{
    const SharedPtr<XmlStyle> set = Attributes();
    mName = mDescription ? mDescription->GetId() : std::string();

    mLabel = LookupString(set->GetAttributeString("textid"));
    mClip = true;
    // The attribute is phrased negatively, so its value is inverted; without it clipping stays on.
    if (SharedPtr<XmlAttribute> nocrop = set->GetAttribute("nocrop_image")) mClip = !nocrop->GetBool();
    mTextOffsetX = set->GetAttributeInt("hor_text_shift");
    mTextOffsetY = set->GetAttributeInt("ver_text_shift");
    mLabelJustify = set->GetAttributeInt("label_justify");
    mPressSoundId = LookupSound(set->GetAttributeString("snd_click"), false);
    mHoverSoundId = LookupSound(set->GetAttributeString("snd_over"), false);

    Image* reference = nullptr;
    if (Image* multi = detail::KeyImage(*set, "multi_image")) {
        mButtonImage = mOverImage = mDownImage = mDisabledImage = multi;
        // The rows of one image hold the looks, and a look whose row is missing falls back to row
        // 0: with two rows, over uses row 1 while down and disabled use row 0.
        const int32_t rows = multi->mNumRows;
        mButtonCel = 0;
        mOverCel = rows > 1 ? 1 : 0;
        mDownCel = rows > 2 ? 2 : 0;
        mDisabledCel = rows > 3 ? 3 : 0;
        reference = multi;
    } else {
        // Each image is set only when found, so a missing one leaves the framework button's own
        // value.
        if (Image* normal = detail::KeyImage(*set, "normal")) mButtonImage = normal;
        if (Image* over = detail::KeyImage(*set, "over")) mOverImage = over;
        if (Image* pressed = detail::KeyImage(*set, "pressed")) mDownImage = pressed;
        if (Image* disabled = detail::KeyImage(*set, "disabled")) mDisabledImage = disabled;
        // Only the normal look serves as the reference; the size of the other images does not
        // affect the bounds.
        reference = mButtonImage;
    }

    if (Font* font = detail::KeyFont(*set, "name")) SetFont(font);
    Color colour;
    if (detail::KeyColour(*set, "text_color", colour)) SetColourEntry(0, colour);
    if (detail::KeyColour(*set, "text_over_color", colour)) SetColourEntry(1, colour);

    int32_t x, y, w, h;
    ResolveBounds(reference, x, y, w, h);
    SetBounds(x, y, w, h);
}

} // namespace Kit
