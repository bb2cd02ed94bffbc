// The framework's push button.
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/display/SysFont.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/widgets/ButtonListener.h"
#include "duzeze/appframework/widgets/WidgetHost.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

namespace Kit {

// Shows a push button and turns mouse events into sounds, redraw requests and listener calls. The
// mouse handlers and OnDraw share mIsDown and mIsOver, which are only read here, so each handler
// has to invalidate when the look depends on them. The font is a private copy, or a default made
// by the first draw that needs one, and is deleted with the button; the images are not deleted
// here.
ButtonWidget::ButtonWidget(const std::string& id, ButtonListener* listener, int32_t hoverSoundId,
                           int32_t pressSoundId)
    : mButtonListener(listener), mHoverSoundId(hoverSoundId), mPressSoundId(pressSoundId)
{
    mName = id;
    mTranslucent = true;
    static const int32_t colours[][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132},
                                         {212, 212, 212}};
    SetColourTable(colours, 6);
}

ButtonWidget::~ButtonWidget()
{
    delete mFont;
}

// Null while the button has no manager, so callers test it before playing a sound or making a
// font.
WidgetHost* ButtonWidget::GetApp() const
{
    return mManager ? mManager->mApp : nullptr;
}

void ButtonWidget::DrawButtonPart(Graphics* g, Image* image, int32_t x, int32_t y, int32_t cel)
{
    g->DrawImageCel(image, x, y, cel);
}

void ButtonWidget::SetFont(Font* font)
{
    delete mFont;
    mFont = font->Clone();
}

// Moving the mouse off a held button makes this false, so the button is drawn raised until the
// mouse returns.
bool ButtonWidget::IsButtonDown()
{
    return mIsDown && mIsOver && !mDisabled;
}

void ButtonWidget::OnUpdate()
{
    Widget::OnUpdate();
    if (mIsDown && mIsOver && mButtonListener)
        mButtonListener->OnButtonHeld(this);
}

// A held button counts because its pressed look depends on the mouse being over it. With the
// constructor's colours, entries 0 and 1 are both black, so without an over image hovering causes
// no redraw.
bool ButtonWidget::HoverChangesLook()
{
    return mIsDown || mOverImage != nullptr || GetColourEntry(0) != GetColourEntry(1);
}

void ButtonWidget::OnMouseEnter()
{
    if (mHoverSoundId != -1 && GetApp())
        GetApp()->PlaySound(mHoverSoundId, false);
    if (HoverChangesLook())
        Invalidate();
    if (mButtonListener)
        mButtonListener->OnButtonMouseEnter(this);
}

void ButtonWidget::OnMouseLeave()
{
    if (HoverChangesLook())
        Invalidate();
    if (mButtonListener)
        mButtonListener->OnButtonMouseLeave(this);
}

void ButtonWidget::OnMouseMove(int32_t x, int32_t y)
{
    if (mButtonListener)
        mButtonListener->OnButtonMouseMove(this, x, y);
}

void ButtonWidget::OnMouseDown(int32_t, int32_t, int32_t, int32_t clickCount)
{
    if (mPressSoundId != -1 && GetApp())
        GetApp()->PlaySound(mPressSoundId, false);
    // The listener must leave the button alive, since Invalidate still runs on it afterwards; the
    // same holds for a click in OnMouseUp.
    if (mButtonListener)
        mButtonListener->OnButtonDown(this, clickCount);
    Invalidate();
}

void ButtonWidget::OnMouseUp(int32_t, int32_t, int32_t, int32_t)
{
    // Letting go outside the button, or while the application lacks focus, cancels the click but
    // still redraws.
    if (mIsOver && mManager && mManager->mAppHasFocus && mButtonListener)
        mButtonListener->OnButtonClicked(this);
    Invalidate();
}

void ButtonWidget::SetInactive(bool disabled)
{
    Widget::SetInactive(disabled);
    if (mDisabledImage)
        Invalidate();
}

void ButtonWidget::OnDraw(Graphics* g)
{
    // Made only when there is text to show; without a label the font may stay null and both label
    // offsets stay 0.
    if (!mFont && !mLabel.empty())
        mFont = KIT_NEW SysFont(GetApp() ? GetApp()->GetImageServices() : nullptr, "Arial Unicode MS", 10, 0, false, false, false);
    const bool down = IsButtonDown();
    int32_t labelX = 0, labelY = 0;
    if (mFont) {
        const int32_t labelWidth = mFont->MeasureString(mLabel);
        const int32_t ascent = mFont->GetAscent();
        labelX = mLabelJustify == 0 ? (mWidth - labelWidth) / 2 : mLabelJustify == 1 ? mWidth - labelWidth : 0;
        // Gives the baseline that centres the text: height 30 and ascent 12 give (30 + 12 - 2 - 1)
        // / 2 = 19.
        labelY = (mHeight + ascent - ascent / 6 - 1) / 2;
    }
    g->SetFont(mFont);

    // An over or disabled image alone does not prevent the plain box; it takes a normal or a
    // pressed image to do so.
    if (!mButtonImage && !mDownImage) {
        g->SetColor(GetColourEntry(5));
        g->FillRect(0, 0, mWidth, mHeight);
        if (!down) {
            g->SetColor(GetColourEntry(3));
            g->FillRect(0, 0, mWidth - 1, 1);
            g->FillRect(0, 0, 1, mHeight - 1);
            g->SetColor(GetColourEntry(2));
            g->FillRect(0, mHeight - 1, mWidth, 1);
            g->FillRect(mWidth - 1, 0, 1, mHeight);
            g->SetColor(GetColourEntry(4));
            g->FillRect(1, mHeight - 2, mWidth - 2, 1);
            g->FillRect(mWidth - 2, 1, 1, mHeight - 2);
        } else {
            // Light and dark trade places and the medium line moves to the inner top and left,
            // which makes the box look sunken.
            g->SetColor(GetColourEntry(2));
            g->FillRect(0, 0, mWidth - 1, 1);
            g->FillRect(0, 0, 1, mHeight - 1);
            g->SetColor(GetColourEntry(3));
            g->FillRect(0, mHeight - 1, mWidth, 1);
            g->FillRect(mWidth - 1, 0, 1, mHeight);
            g->SetColor(GetColourEntry(4));
            g->FillRect(1, 1, mWidth - 3, 1);
            g->FillRect(1, 1, 1, mHeight - 3);
        }
        g->SetColor(GetColourEntry(mIsOver ? 1 : 0));
        const int32_t shift = down ? 1 : 0;
        g->DrawString(mLabel, labelX + mTextOffsetX + shift, labelY + mTextOffsetY + shift);
        return;
    }

    if (!down) {
        // The disabled image comes first. The over image also serves a button that is held while
        // the mouse is elsewhere.
        if (mDisabled && mDisabledImage)
            DrawButtonPart(g, mDisabledImage, 0, 0, mDisabledCel);
        else if ((mIsOver || mIsDown) && mOverImage)
            DrawButtonPart(g, mOverImage, 0, 0, mOverCel);
        else if (mButtonImage)
            DrawButtonPart(g, mButtonImage, 0, 0, mButtonCel);
        g->SetColor(GetColourEntry(mIsOver ? 1 : 0));
        g->DrawString(mLabel, labelX + mTextOffsetX, labelY + mTextOffsetY);
    } else {
        // Without a pressed image the over or normal image is shifted one pixel right and down
        // instead. The last case can rely on mButtonImage, because the plain box has already
        // handled both being null.
        if (mDownImage)
            DrawButtonPart(g, mDownImage, 0, 0, mDownCel);
        else if (mOverImage)
            DrawButtonPart(g, mOverImage, 1, 1, mOverCel);
        else
            DrawButtonPart(g, mButtonImage, 1, 1, mButtonCel);
        g->SetColor(GetColourEntry(1));
        g->DrawString(mLabel, labelX + mTextOffsetX + 1, labelY + mTextOffsetY + 1);
    }
}

} // namespace Kit
