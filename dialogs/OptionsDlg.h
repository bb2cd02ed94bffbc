// The options popup: sound and music volume at once, screen mode, mute and cursor on confirm.
#pragma once

#include "dialogs/NDialog.h"

namespace Kit {

class OptionsDlg : public NDialog
{
public:
    // Built from "OptionsDlg"; colour entries 0 and 1 black, no content insets, 30 after the header.
    explicit OptionsDlg(AppBase* app);
    ~OptionsDlg() override;

    // Loads the sliders and boxes from the application each time the popup enters the tree.
    void OnAttached(WidgetManager* manager) override;
    // Escape and Enter confirm.
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;
    // "idOk" confirms, "idCancel" returns without applying the boxes.
    void OnButtonClicked(ButtonWidget* button) override;
    void OnCheckboxChecked(Checkbox* checkbox, bool checked) override;
    // A slider at v sets its volume to 1 - v (in single precision).
    void OnSliderValueChanged(Slider* slider, double value) override;

    // Applies the boxes: screen mode, mute (as a state: the player's own mute follows the box),
    // custom cursor; then returns to the dialog below and closes.
    void Apply();
    void Cancel();

private:
    bool IsTicked(const std::string& id);
};

} // namespace Kit
