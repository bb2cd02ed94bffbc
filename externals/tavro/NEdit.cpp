/*
 * Builds a text field from a dialog description. The constructor hands the parent dialog to the
 * framework field as its listener, or null without a parent, and SetUp then reads the font,
 * colours and rectangle from the merged attributes.
 */
#include "tavro/NEdit.h"

#include "tavro/IDialog.h"
#include "tavro/detail/ControlKeys.h"

namespace Kit {

NEdit::NEdit(const SharedPtr<XmlControl>& description, IDialog* parent)
    : EditWidget(std::string(), parent ? static_cast<EditListener*>(parent) : nullptr),
      NControl(description, parent)
{
    mDrawBackground = false;
    mDrawFrame = false;
    mMaxChars = 8;
    SetUp();
}

void NEdit::SetUp()
{
    const SharedPtr<XmlStyle> set = Attributes();
    mName = mDescription ? mDescription->GetId() : std::string();

    mImage = detail::KeyImage(*set, "image");
    // Font and colours are optional: a key that yields nothing leaves the framework field's own
    // setting.
    if (Font* font = detail::KeyFont(*set, "name")) SetFont(font);
    Color colour;
    if (detail::KeyColour(*set, "text_color", colour)) SetColourEntry(2, colour);
    if (detail::KeyColour(*set, "text_color_hilight", colour)) SetColourEntry(4, colour);
    if (detail::KeyColour(*set, "sel_color_hilight", colour)) SetColourEntry(3, colour);

    int32_t x, y, w, h;
    ResolveBounds(mImage, x, y, w, h);
    SetBounds(x, y, w, h);
}

} // namespace Kit
