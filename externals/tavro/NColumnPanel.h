// A column of the XML dialogs ("vpanel"): stacks the controls described inside it one below the
// other with a fixed gap, aligned inside its rectangle; draws nothing itself. Its controls stand
// in the parent dialog's widget while the panel is attached.
#pragma once

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/NControl.h"

#include <cstdint>

namespace Kit {

class NColumnPanel : public Widget, public NControl
{
public:
    // Vertical space between two controls.
    int32_t mGap = 0;
    // The stack: 0 centred, 1 at the bottom, anything else at the top.
    int32_t mVAlign = 0;
    // Every control: -1 left, 0 centred, 1 right, anything else keeps its own x.
    int32_t mHAlign = 0;
    // The panel's resolved position relative to the parent dialog's widget.
    int32_t mBaseX = 0;
    int32_t mBaseY = 0;

    NColumnPanel(const SharedPtr<XmlControl>& description, IDialog* parent);
    // Takes the controls out of the dialog's widget, then releases them.
    ~NColumnPanel() override;

    // Puts the controls into the parent dialog's widget.
    void OnAttached(WidgetManager* manager) override;
    // Takes them out again.
    void OnDetached(WidgetManager* manager) override;
    using Widget::SetBounds;
    // Moves the controls by the change of the panel's position relative to the parent dialog's
    // widget, so a dialog that moves itself and then its controls by one offset leaves them where
    // they stand in it.
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;

private:
    void SetUp();
    void LayOut();
    void RemoveFromDialog();
    // The parent dialog's widget (null without a parent dialog), kept so that the panel can take
    // its controls out of it while the dialog is being destroyed.
    Widget* mDialogWidget = nullptr;
    // The panel's position relative to the parent dialog's widget when last placed.
    int32_t mRelativeX = 0;
    int32_t mRelativeY = 0;
};

} // namespace Kit
