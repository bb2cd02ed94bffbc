// The framework's dialog.
#include "duzeze/appframework/widgets/Dialog.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/display/SysFont.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/widgets/DialogButton.h"
#include "duzeze/appframework/widgets/DialogListener.h"
#include "duzeze/appframework/widgets/WidgetHost.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <algorithm>

namespace Kit {

// Lays out a header, wrapped text, a footer and up to two buttons, and turns a button click into a
// result string. The dialog is the listener of its buttons: a click sets mResult, goes on to the
// dialog's listener and ends the loop in RunUntilResult. The buttons are added to the manager
// beside the dialog, not inside it, so attaching, detaching, resizing and reordering must each be
// repeated for them. GetPreferredHeight and DrawText add up the same spacing and have to be
// changed together.
Dialog::Dialog(Image* componentImage, Image* buttonComponentImage, const std::string& dialogName, bool isModal,
               const std::wstring& dialogHeader, const std::wstring& dialogLines,
               const std::wstring& dialogFooter, int32_t buttonMode)
    : mDialogListener(GetDefaultWidgetHost() ? GetDefaultWidgetHost()->GetDefaultDialogListener() : nullptr), mComponentImage(componentImage), mDialogHeader(dialogHeader),
      mDialogFooter(dialogFooter), mDialogLines(dialogLines), mButtonMode(buttonMode),
      mButtonHeight(buttonComponentImage ? buttonComponentImage->GetHeight() : 24), mIsModal(isModal)
{
    mName = dialogName;
    mHasTransparentParts = true;
    mTranslucent = true;

    auto make = [&](const char* id, const std::wstring& label) {
        auto* button = KIT_NEW DialogButton(buttonComponentImage, id, this, -1, -1);
        button->mLabel = label;
        return button;
    };
    // OK and CANCEL reuse the ids of YES and NO, so listeners handle modes 1 and 2 alike. Mode 3
    // puts the footer text on a single button, and other modes have none.
    if (buttonMode == 1) {
        mYesButton = make("ID_YES", L"YES");
        mNoButton = make("ID_NO", L"NO");
    } else if (buttonMode == 2) {
        mYesButton = make("ID_YES", L"OK");
        mNoButton = make("ID_NO", L"CANCEL");
    } else if (buttonMode == 3) {
        mYesButton = make("ID_FOOTER", dialogFooter);
    }

    // Button labels are white on a button image and black without one.
    const int32_t label = buttonComponentImage ? 255 : 0;
    const Color colours[] = {Color(255, 255, 255), Color(255, 255, 0),         Color(255, 255, 255),
                             Color(label, label, label), Color(label, label, label), Color(80, 80, 80),
                             Color(255, 255, 255)};
    // Has to follow the creation of the buttons, because SetColourEntry hands entries 3 and 4 on
    // to them.
    for (int32_t i = 0; i < 7; ++i)
        SetColourEntry(i, colours[i]);
}

Dialog::~Dialog()
{
    // The dialog owns its buttons although the manager lists them; OnDetached must have taken them
    // out before they are deleted.
    delete mYesButton;
    delete mNoButton;
    delete mHeaderFont;
    delete mLinesFont;
}

// Falls back to the default host, so fonts can be made and the height measured before the dialog
// is attached.
WidgetHost* Dialog::GetApp() const
{
    return mManager && mManager->mApp ? mManager->mApp : GetDefaultWidgetHost();
}

void Dialog::SetButtonFont(Font* font)
{
    if (mYesButton)
        mYesButton->SetFont(font);
    if (mNoButton)
        mNoButton->SetFont(font);
}

// Keeps a copy, so the caller's font stays its own. Null drops the current font, and EnsureFonts
// makes the default at the next measuring or drawing.
void Dialog::SetHeaderFont(Font* font)
{
    delete mHeaderFont;
    mHeaderFont = font ? font->Clone() : nullptr;
}

void Dialog::SetLinesFont(Font* font)
{
    delete mLinesFont;
    mLinesFont = font ? font->Clone() : nullptr;
}

void Dialog::EnsureFonts()
{
    if (!mHeaderFont)
        mHeaderFont = KIT_NEW SysFont(GetApp() ? GetApp()->GetImageServices() : nullptr, "SansSerif", 14, 0, false, false, false);
    if (!mLinesFont)
        mLinesFont = KIT_NEW SysFont(GetApp() ? GetApp()->GetImageServices() : nullptr, "SansSerif", 12, 0, false, false, false);
}

// Adds up the parts that are present, with gaps only between them. With insets of 24 above and
// below, a header of height 20 and padding 3, a space of 10, text of 40 and a button of 24, the
// sum is 48 + 17 + 10 + 40 + 8 + 8 + 24 = 155.
int32_t Dialog::GetPreferredHeight(int32_t width)
{
    EnsureFonts();
    int32_t h = mContentInsets.mTop + mContentInsets.mBottom;
    bool measured = false;
    if (!mDialogHeader.empty() && mHeaderFont) {
        h += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
        measured = true;
    }
    if (!mDialogLines.empty() && mLinesFont) {
        if (measured)
            h += mSpaceAfterHeader;
        // Has no image to draw on; it only carries the font for measuring.
        Graphics scratch(nullptr);
        scratch.SetFont(mLinesFont);
        // The 4 matches the two-pixel margin on each side of the text in DrawText; a different
        // width here could wrap the lines differently and give a wrong height.
        h += MeasureWrappedHeight(&scratch, width - mContentInsets.mLeft - mContentInsets.mRight - 4, mDialogLines,
                                  mLinesFont->GetLineSpacing());
        measured = true;
    }
    // In mode 3 the footer is the button's label and takes no line of its own.
    if (!mDialogFooter.empty() && mButtonMode != 3 && mHeaderFont) {
        if (measured)
            h += 8;
        h += mHeaderFont->GetLineSpacing();
        measured = true;
    }
    if (mYesButton) {
        if (measured)
            h += 8;
        h += 8 + mButtonHeight;
    }
    return h;
}

void Dialog::DrawBox(Graphics* g)
{
    if (mComponentImage) {
        g->DrawImageBox(Rect(0, 0, mWidth, mHeight), mComponentImage);
        return;
    }
    g->SetColor(GetColourEntry(6, Color(255, 255, 255)));
    g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
    g->SetColor(GetColourEntry(5, Color(80, 80, 80)));
    g->FillRect(13, 13, mWidth - 26, mHeight - 26);
    g->SetColor(Color(0, 0, 0, 128));
    // The two shadow strips meet without overlapping, as a translucent colour would darken the
    // shared corner twice: at height 100 the right strip covers 24 to 87 and the bottom one starts
    // at 88.
    g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
    g->FillRect(24, mHeight - 12, mWidth - 24, 12);
}

void Dialog::DrawText(Graphics* g)
{
    if (!mHeaderFont || !mLinesFont)
        return;
    int32_t y = mContentInsets.mTop;
    if (!mDialogHeader.empty()) {
        // Moves y to the header's baseline; the later addition completes the header's height less
        // its padding, plus the space after it, as in GetPreferredHeight.
        y += mHeaderFont->GetAscent() - mHeaderFont->GetAscentPadding();
        g->SetFont(mHeaderFont);
        g->SetColor(GetColourEntry(0));
        DrawCenteredLine(g, y, mDialogHeader);
        y += mHeaderFont->GetHeight() - mHeaderFont->GetAscent() + mSpaceAfterHeader;
    }
    g->SetFont(mLinesFont);
    g->SetColor(GetColourEntry(1));
    // The returned height of the wrapped text moves y to its end, from where the footer is placed.
    y += DrawWrappedText(g,
                         Rect(mContentInsets.mLeft + 2, y, mWidth - mContentInsets.mLeft - mContentInsets.mRight - 4, 0),
                         mDialogLines, mLinesFont->GetLineSpacing(), 0);
    if (!mDialogFooter.empty() && mButtonMode != 3) {
        y += 8 + mHeaderFont->GetLineSpacing();
        g->SetFont(mHeaderFont);
        g->SetColor(GetColourEntry(2));
        DrawCenteredLine(g, y, mDialogFooter);
    }
}

bool Dialog::IsModal()
{
    return mIsModal;
}

std::string Dialog::RunUntilResult(bool remove)
{
    WidgetHost* app = GetApp();
    // Runs the application from inside this call until a button sets mResult, the host's step
    // returns false or the dialog has no manager. The string compared here means that no answer
    // has come yet, and it is what the caller gets if the loop ends early.
    while (app && mManager && mResult == "0x7FFFFFFF" && app->UpdateStep(nullptr)) {
    }
    // Copied before the removal, after which the dialog may no longer exist and no member may be
    // read.
    const std::string result = mResult;
    if (remove && app)
        app->RemoveDialogById(mName);
    return result;
}

void Dialog::OnDraw(Graphics* g)
{
    EnsureFonts();
    DrawBox(g);
    DrawText(g);
}

void Dialog::OnAttached(WidgetManager* manager)
{
    Widget::OnAttached(manager);
    if (mYesButton)
        manager->AddChild(mYesButton);
    if (mNoButton)
        manager->AddChild(mNoButton);
}

void Dialog::OnDetached(WidgetManager* manager)
{
    Widget::OnDetached(manager);
    if (mYesButton)
        manager->RemoveChild(mYesButton);
    if (mNoButton)
        manager->RemoveChild(mNoButton);
}

// Puts the buttons back in front of the dialog, which would otherwise cover them after being
// raised.
void Dialog::OnZOrderChanged()
{
    if (!mManager)
        return;
    if (mYesButton)
        mManager->MoveInFront(mYesButton, this);
    if (mNoButton)
        mManager->MoveInFront(mNoButton, this);
}

void Dialog::SetColourEntry(int32_t index, const Color& colour)
{
    Widget::SetColourEntry(index, colour);
    for (DialogButton* button : {mYesButton, mNoButton}) {
        if (!button)
            continue;
        // Entries 3 and 4 are the buttons' label colours, normal and under the mouse, which a
        // button keeps as its entries 0 and 1.
        if (index == 3)
            button->SetColourEntry(0, colour);
        else if (index == 4)
            button->SetColourEntry(1, colour);
    }
}

void Dialog::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::SetBounds(x, y, width, height);
    // The buttons use the manager's coordinates, hence the added x and y. At width 300 with side
    // insets of 24 the inner width is 252 and each button gets (252 - 8) / 2 = 122, starting at x
    // + 24 and x + 154; an odd inner width leaves one pixel unused on the right.
    const int32_t innerWidth = width - mContentInsets.mLeft - mContentInsets.mRight;
    const int32_t top = y + height - mContentInsets.mBottom - mButtonHeight;
    if (mYesButton && mNoButton) {
        const int32_t buttonWidth = (innerWidth - 8) / 2;
        mYesButton->SetBounds(x + mContentInsets.mLeft, top, buttonWidth, mButtonHeight);
        mNoButton->SetBounds(mYesButton->mX + buttonWidth + 8, top, buttonWidth, mButtonHeight);
    } else if (mYesButton) {
        mYesButton->SetBounds(x + mContentInsets.mLeft, top, innerWidth, mButtonHeight);
    }
}

void Dialog::OnMouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    if (clickCode == CLICK_LEFT) {
        if (WidgetHost* app = GetApp())
            app->SetCursor(CURSOR_DRAGGING);
        mDragging = true;
        // The grabbed point is kept relative to the dialog, and OnMouseDrag tries to hold it under
        // the mouse.
        mDragMouseX = x;
        mDragMouseY = y;
    }
    Widget::OnMouseDown(x, y, clickCode);
}

void Dialog::OnMouseDrag(int32_t x, int32_t y)
{
    if (!mDragging)
        return;
    const int32_t screenWidth = mManager ? mManager->mWidth : 0;
    const int32_t screenHeight = mManager ? mManager->mHeight : 0;
    // A dialog at 100 grabbed at 50 with the mouse now at 60 goes to 110.
    int32_t newX = mX + x - mDragMouseX;
    int32_t newY = mY + y - mDragMouseY;
    // The dialog may stick out by at most 8 pixels: on a screen 800 wide, one 300 wide stops at -8
    // and 508.
    if (newX < -8)
        newX = -8;
    else if (newX + mWidth > screenWidth + 8)
        newX = screenWidth - mWidth + 8;
    if (newY < -8)
        newY = -8;
    else if (newY + mHeight > screenHeight + 8)
        newY = screenHeight - mHeight + 8;
    // Restates the mouse position relative to the new place. Unless an edge stopped the move this
    // equals the old grab point; otherwise the point slides along the dialog, kept at least 8
    // pixels inside it. It needs the old mX and mY, so MoveTo comes last.
    mDragMouseX = std::max(8, std::min(mX + x - newX, mWidth - 9));
    mDragMouseY = std::max(8, std::min(mY + y - newY, mHeight - 9));
    MoveTo(newX, newY);
}

void Dialog::OnMouseUp(int32_t, int32_t)
{
    // A release that ends no drag leaves the cursor as it is.
    if (!mDragging)
        return;
    if (WidgetHost* app = GetApp())
        app->SetCursor(CURSOR_POINTER);
    mDragging = false;
}

void Dialog::OnButtonDown(ButtonWidget* button)
{
    if ((button->mName == "ID_YES" || button->mName == "ID_NO") && mDialogListener)
        mDialogListener->OnDialogButtonDown(mName, button);
}

void Dialog::OnButtonClicked(ButtonWidget* button)
{
    if (button->mName != "ID_YES" && button->mName != "ID_NO")
        return;
    // Stored before the listener is called, so the listener can read it and RunUntilResult also
    // ends when there is no listener.
    mResult = button->mName;
    if (mDialogListener)
        mDialogListener->OnDialogButtonClicked(mName, button);
}

} // namespace Kit
