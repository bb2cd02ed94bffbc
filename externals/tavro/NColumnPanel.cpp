/*
 * Stacks controls in a column without being their parent widget: the panel holds them in
 * mControls, but they are added to the dialog's widget. SetUp resolves the rectangle, creates the
 * controls and calls LayOut once; attaching and detaching then put them into the dialog and take
 * them out. LayOut gives the controls positions relative to the dialog, while the panel's own
 * bounds include the dialog's position, so SetBounds subtracts that before it works out a shift.
 */
#include "tavro/NColumnPanel.h"

#include "tavro/IDialog.h"

namespace Kit {

NColumnPanel::NColumnPanel(const SharedPtr<XmlControl>& description, IDialog* parent)
    : NControl(description, parent)
{
    mMouseVisible = false;
    SetUp();
}

NColumnPanel::~NColumnPanel()
{
    // Must come before the release, or the dialog could be left holding pointers to deleted
    // controls.
    RemoveFromDialog();
    ClearChildren();
}

void NColumnPanel::SetUp()
{
    const SharedPtr<XmlStyle> set = Attributes();
    mName = mDescription ? mDescription->GetId() : std::string();
    // Set before SetBounds, which subtracts this widget's position.
    mDialogWidget = ParentWidget();

    int32_t x, y, w, h;
    set->ResolveControlRect(ParentWidget(), nullptr, x, y, w, h);
    // SetBounds does not update mBaseX and mBaseY, so calling LayOut after a move would put the
    // controls back at the place first resolved.
    mBaseX = x;
    mBaseY = y;
    if (Widget* parent = ParentWidget()) {
        x += parent->mX;
        y += parent->mY;
    }
    // No controls exist yet, so this places the panel and records its relative position without
    // shifting anything.
    SetBounds(x, y, w, h);

    mGap = set->GetAttributeInt("gap");
    mVAlign = set->GetAttributeInt("valign");
    mHAlign = set->GetAttributeInt("halign");

    ClearChildren();
    if (mDescription) CreateChildren(mDescription->GetChildren(), mParentDialog);
    LayOut();
}

void NColumnPanel::LayOut()
{
    if (mControls.empty()) return;
    // 64-bit sums, narrowed as the 32-bit layout arithmetic wraps.
    int64_t total = int64_t(mGap) * (int64_t(mControls.size()) - 1);
    for (const SharedPtr<NControl>& child : mControls) {
        if (Widget* widget = child->GetControlWidget()) total += widget->mHeight;
    }
    // With height 100, gap 10 and three controls 20 high, total is 80: centred starts at 10 and
    // gives 10, 40 and 70, bottom starts at 20 and ends at 100. mBaseY is added on top.
    int32_t offset = 0;
    if (mVAlign == 0) offset = static_cast<int32_t>((int64_t(mHeight) - total) / 2);
    else if (mVAlign == 1) offset = static_cast<int32_t>(uint32_t(int64_t(mHeight) - total));
    for (const SharedPtr<NControl>& child : mControls) {
        Widget* widget = child->GetControlWidget();
        if (!widget) continue;
        if (mHAlign == -1) widget->mX = mBaseX;
        else if (mHAlign == 0) widget->mX = static_cast<int32_t>((int64_t(mWidth) - widget->mWidth) / 2 + mBaseX);
        else if (mHAlign == 1) widget->mX = static_cast<int32_t>(int64_t(mBaseX) + mWidth - widget->mWidth);
        widget->mY = static_cast<int32_t>(uint32_t(offset) + uint32_t(mBaseY));
        offset = static_cast<int32_t>(uint32_t(offset) + uint32_t(widget->mHeight) + uint32_t(mGap));
    }
}

void NColumnPanel::OnAttached(WidgetManager* manager)
{
    Widget::OnAttached(manager);
    Widget* dialog = mDialogWidget;
    if (!dialog) return;
    for (const SharedPtr<NControl>& child : mControls) {
        Widget* widget = child->GetControlWidget();
        // A control that already has a parent is left alone, so a repeated attach does not add it
        // twice.
        if (widget && !widget->mParent) dialog->AddChild(widget);
    }
}

void NColumnPanel::OnDetached(WidgetManager* manager)
{
    Widget::OnDetached(manager);
    RemoveFromDialog();
}

void NColumnPanel::RemoveFromDialog()
{
    Widget* dialog = mDialogWidget;
    if (!dialog) return;
    for (const SharedPtr<NControl>& child : mControls) {
        Widget* widget = child->GetControlWidget();
        if (widget && widget->mParent == dialog) dialog->RemoveChild(widget);
    }
}

void NColumnPanel::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget* dialog = mDialogWidget;
    // For a panel at 10 in a dialog that moved from 100 to 150, x is 160 and relativeX stays 10,
    // so dx is 0. This holds only if the dialog moves first. Unsigned arithmetic wraps where
    // signed overflow would be undefined.
    const int32_t relativeX = static_cast<int32_t>(uint32_t(x) - uint32_t(dialog ? dialog->mX : 0));
    const int32_t relativeY = static_cast<int32_t>(uint32_t(y) - uint32_t(dialog ? dialog->mY : 0));
    const int32_t dx = static_cast<int32_t>(uint32_t(relativeX) - uint32_t(mRelativeX));
    const int32_t dy = static_cast<int32_t>(uint32_t(relativeY) - uint32_t(mRelativeY));
    mRelativeX = relativeX;
    mRelativeY = relativeY;
    Widget::SetBounds(x, y, width, height);
    for (const SharedPtr<NControl>& child : mControls) {
        Widget* widget = child->GetControlWidget();
        if (!widget) continue;
        widget->SetBounds(static_cast<int32_t>(uint32_t(widget->mX) + uint32_t(dx)),
                          static_cast<int32_t>(uint32_t(widget->mY) + uint32_t(dy)), widget->mWidth,
                          widget->mHeight);
    }
}

} // namespace Kit
