// The valley screen's tutorial page.
#pragma once

#include "dialogs/NDialog.h"

namespace Kit {

class ValleyTutorialDlg : public NDialog
{
public:
    // Built from "ValleyTutorialMenu"; sets the router's valley-tutorial flag while it is open.
    explicit ValleyTutorialDlg(AppBase* app);
    ~ValleyTutorialDlg() override;
    // "idContinueBtn" clears the flag and closes.
    void OnButtonClicked(ButtonWidget* button) override;
    // Escape and Enter as "idContinueBtn".
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;

private:
    void Continue();
};

} // namespace Kit
