/*
 * Draws a background cel and over it the left part of a foreground cel, as wide as the progress.
 * The caption is a separate NText that the bar owns but adds to the widget manager as its sibling,
 * not its child. Its position is therefore in the same coordinates as the bar's, and attaching,
 * detaching and moving the bar must each be repeated for it.
 */
#include "tavro/NProgressBar.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/detail/ControlKeys.h"

namespace Kit {

NProgressBar::NProgressBar() : mCaption(std::make_unique<NText>())
{
    mMouseVisible = false;
    // 0 centres the text in both directions in NText::OnDraw.
    mCaption->mHAlign = 0;
    mCaption->mVAlign = 0;
}

NProgressBar::NProgressBar(const SharedPtr<XmlControl>& description, IDialog* parent)
    : NControl(description, parent), mCaption(std::make_unique<NText>())
{
    mMouseVisible = false;
    mCaption->mHAlign = 0;
    mCaption->mVAlign = 0;
    SetUp();
}

NProgressBar::~NProgressBar()
{
    // The caption may still stand in a tree whose owner forgot to detach the bar.
    if (mCaption->mParent) mCaption->mParent->RemoveChild(mCaption.get());
}

void NProgressBar::SetUp()
{
    const SharedPtr<XmlStyle> set = Attributes();
    mName = mDescription ? mDescription->GetId() : std::string();

    const std::string textId = set->GetAttributeString("textid");
    if (!textId.empty()) mCaption->SetText(LookupString(textId));

    // Clipping is the default; only a "nocrop_image" attribute that reads true turns it off.
    mClip = true;
    if (SharedPtr<XmlAttribute> nocrop = set->GetAttribute("nocrop_image"))
        mClip = !nocrop->GetBool();

    mHorTextShift = set->GetAttributeInt("hor_text_shift");
    mVerTextShift = set->GetAttributeInt("ver_text_shift");

    Image* reference = nullptr;
    // A multi-image takes precedence: "bg" and "fg" are then not read.
    if (Image* multi = detail::KeyImage(*set, "multi_image")) {
        SetMultiImage(multi);
        reference = multi;
    } else {
        mBackground = detail::KeyImage(*set, "bg");
        mForeground = detail::KeyImage(*set, "fg");
        reference = mBackground;
    }

    if (Font* font = detail::KeyFont(*set, "name")) SetLabelFont(font);
    Color colour;
    if (detail::KeyColour(*set, "text_color", colour)) SetLabelColor(colour);

    int32_t x, y, w, h;
    ResolveBounds(reference, x, y, w, h);
    SetBounds(x, y, w, h);
    // Places the caption outright, since the SetBounds above only shifts it and never gives it a
    // size. A bar at (100, 50) with shifts 0 and -2 puts it at (100, 48).
    mCaption->SetBounds(mX + mHorTextShift, mY + mVerTextShift, mWidth, mHeight);
}

void NProgressBar::SetProgress(float progress)
{
    mProgress = progress;
    Invalidate();
}

void NProgressBar::SetMultiImage(Image* image)
{
    mBackground = mForeground = image;
    mBackgroundCel = 0;
    mForegroundCel = 1;
}

void NProgressBar::SetLabelFont(Font* font)
{
    mCaption->SetFont(font);
}

void NProgressBar::SetLabelColor(const Color& colour)
{
    mCaption->SetTextColor(colour);
}

void NProgressBar::OnAttached(WidgetManager* manager)
{
    Widget::OnAttached(manager);
    if (manager && !manager->HasChild(mCaption.get())) manager->AddChild(mCaption.get());
}

void NProgressBar::OnDetached(WidgetManager* manager)
{
    Widget::OnDetached(manager);
    if (manager && manager->HasChild(mCaption.get())) manager->RemoveChild(mCaption.get());
}

void NProgressBar::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Taken before Widget::SetBounds replaces the old position. A bar going from x 100 to 130
    // moves a caption at 105 to 135; the caption keeps its size.
    const int32_t dx = x - mX, dy = y - mY;
    Widget::SetBounds(x, y, width, height);
    mCaption->SetBounds(mCaption->mX + dx, mCaption->mY + dy, mCaption->mWidth, mCaption->mHeight);
}

void NProgressBar::OnDraw(Graphics* g)
{
    if (mBackground && mBackgroundCel >= 0) g->DrawImageCel(mBackground, 0, 0, mBackgroundCel);
    if (!mForeground || mForegroundCel < 0 || mForegroundCel >= mForeground->mNumRows) return;
    float progress = mProgress;
    if (!(progress >= 0.0f)) progress = 0.0f; // also not-a-number
    if (progress > 1.0f) progress = 1.0f;
    // Rounded down to whole pixels: a cel 201 wide at 0.5 shows 100. The same rectangle serves as
    // source and target, so the image is uncovered rather than stretched.
    const int32_t fill = static_cast<int32_t>(static_cast<float>(mForeground->GetCelWidth()) * progress);
    const Rect part(0, 0, fill, mForeground->GetCelHeight());
    if (fill > 0) g->DrawImageCelPart(mForeground, part, part, 0, mForegroundCel);
}

} // namespace Kit
