// The framework dialog's button.
#include "duzeze/appframework/widgets/DialogButton.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/display/SysFont.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/widgets/WidgetHost.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

namespace Kit {

// Draws a dialog's button in one of two ways. With a component image, OnDraw paints the box, or
// the over image while the mouse is on it, and then the centred label, tinted by colour entry 0 or
// 1. Without one, it hands the whole job to ButtonWidget. The label font is made at the first such
// draw that has a label and no font.
DialogButton::DialogButton(Image* componentImage, const std::string& id, ButtonListener* listener,
                           int32_t hoverSoundId, int32_t pressSoundId)
    : ButtonWidget(id, listener, hoverSoundId, pressSoundId), mComponentImage(componentImage)
{
    mHandCursor = true;
    // Label rows only; the outline and background rows stay the plain button's.
    SetColourEntry(0, Color(255, 255, 255));
    SetColourEntry(1, Color(255, 255, 255));
}

void DialogButton::OnUpdate()
{
    Widget::OnUpdate();
}

void DialogButton::OnDraw(Graphics* g)
{
    if (!mComponentImage) {
        ButtonWidget::OnDraw(g);
        return;
    }
    if (!mFont && !mLabel.empty())
        mFont = KIT_NEW SysFont(GetApp() ? GetApp()->GetImageServices() : nullptr, "SansSerif", 12, 1, false, false, false);
    const bool down = IsButtonDown();
    // The shift by one pixel makes the button look pressed; the matching shift back at the end
    // must run too.
    if (down)
        g->Translate(1, 1);
    if (mIsOver && mOverImage)
        g->DrawImage(mOverImage, -6, -6);
    else
        g->DrawImageBox(Rect(0, 0, mWidth, mHeight), mComponentImage);
    g->SetColorizeImages(true);
    g->SetColor(GetColourEntry(mIsOver ? 1 : 0));
    if (mFont) {
        g->SetFont(mFont);
        const int32_t ascent = mFont->GetAscent();
        const int32_t x = (mWidth - mFont->MeasureString(mLabel)) / 2;
        // With height 30, ascent 12 and ascent padding 2 the baseline is (30 + 12 - 2 - 2 - 1) / 2
        // = 18.
        const int32_t y = (mHeight + ascent - mFont->GetAscentPadding() - ascent / 6 - 1) / 2;
        g->DrawString(mLabel, x, y);
    }
    g->SetColorizeImages(false);
    if (down)
        g->Translate(-1, -1);
}

} // namespace Kit
