/*
 * Sets up the framework list from a dialog description and draws a background image under it. The
 * parent dialog becomes the list's listener, and row height follows the cel height of the
 * selection image when there is one.
 */
#include "tavro/NList.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "tavro/IDialog.h"
#include "tavro/detail/ControlKeys.h"

namespace Kit {

NList::NList(const SharedPtr<XmlControl>& description, IDialog* parent)
    : ListWidget(std::string(), nullptr, parent ? static_cast<ListListener*>(parent) : nullptr),
      NControl(description, parent)
{
    mDrawOutline = false;
    SetUp();
}

void NList::SetUp()
{
    const SharedPtr<XmlStyle> set = Attributes();
    mBackgroundImage = nullptr;
    mId = mDescription ? mDescription->GetId() : std::string();

    mHorizontalInset = set->GetAttributeInt("margin_x");
    mVerticalMargin = set->GetAttributeInt("margin_y");

    mBackgroundImage = detail::KeyImage(*set, "image");
    mBarImage = detail::KeyImage(*set, "image_sel");
    mScrollMarkImage = detail::KeyImage(*set, "image_scroll");
    // The bar image is used only when the description names one that was found.
    mUseBarImage = mBarImage != nullptr;
    if (mBarImage) mItemHeight = mBarImage->GetCelHeight();

    if (Font* font = detail::KeyFont(*set, "name")) {
        SetFont(font);
        // Set again after SetFont so that the bar image's height wins over whatever the font call
        // leaves in mItemHeight.
        if (mBarImage) mItemHeight = mBarImage->GetCelHeight();
    }
    // The position in this table is the colour's index in the list: "bg_color" is entry 0,
    // "selected_text_color" entry 5. Reordering it would swap colours.
    static const char* const kColours[] = {"bg_color",   "outline_color",      "text_color",
                                           "over_color", "selected_bar_color", "selected_text_color"};
    for (int32_t i = 0; i < 6; ++i) {
        Color colour;
        if (detail::KeyColour(*set, kColours[i], colour)) SetColourEntry(i, colour);
    }

    int32_t x, y, w, h;
    ResolveBounds(mBackgroundImage, x, y, w, h);
    SetBounds(x, y, w, h);
}

std::wstring NList::GetSelectedLine()
{
    if (mSelectIdx < 0 || mSelectIdx >= static_cast<int32_t>(mLines.size())) return std::wstring();
    return mLines[static_cast<size_t>(mSelectIdx)];
}

void NList::OnDraw(Graphics* g)
{
    if (!mFont) return;
    if (mBackgroundImage) g->DrawImage(mBackgroundImage, 0, 0);
    ListWidget::OnDraw(g);
}

} // namespace Kit
