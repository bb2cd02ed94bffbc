/*
 * Fills a framework check box from an XML description. SetUp picks the images first, because the
 * checked look then gives the source rectangles of both states and serves as the reference for the
 * bounds.
 */
#include "tavro/NCheckbox.h"

#include "duzeze/appframework/graphics/Image.h"
#include "tavro/IDialog.h"
#include "tavro/detail/ControlKeys.h"

namespace Kit {

NCheckbox::NCheckbox(const SharedPtr<XmlControl>& description, IDialog* parent)
    : Checkbox(nullptr, nullptr, std::string(), parent ? static_cast<CheckboxListener*>(parent) : nullptr),
      NControl(description, parent)
{
    SetUp();
}

void NCheckbox::SetUp()
{
    const SharedPtr<XmlStyle> set = Attributes();
    mName = mDescription ? mDescription->GetId() : std::string();

    Image* reference = nullptr;
    if (Image* multi = detail::KeyImage(*set, "multi_image")) {
        // Checked on top; the unchecked look starts halfway down the strip.
        mCheckedImage = mUncheckedImage = multi;
        mCheckedCel = 0;
        // With 2 rows this is row 1, with 4 rows row 2; a single row gives 0, so both states look
        // alike.
        mUncheckedCel = multi->mNumRows / 2;
        reference = multi;
    } else {
        if (Image* checked = detail::KeyImage(*set, "checked")) mCheckedImage = checked;
        if (Image* unchecked = detail::KeyImage(*set, "unchecked")) mUncheckedImage = unchecked;
        reference = mCheckedImage;
    }

    Color colour;
    if (detail::KeyColour(*set, "header_color", colour)) SetColourEntry(0, colour);
    if (detail::KeyColour(*set, "lines_color", colour)) SetColourEntry(0, colour);

    if (reference) {
        // Both states share one cel size; with no image the rectangles keep the base class's
        // values.
        mCheckedRect = Rect(0, 0, reference->GetCelWidth(), reference->GetCelHeight());
        mUncheckedRect = mCheckedRect;
    }
    int32_t x, y, w, h;
    ResolveBounds(reference, x, y, w, h);
    SetBounds(x, y, w, h);
}

} // namespace Kit
