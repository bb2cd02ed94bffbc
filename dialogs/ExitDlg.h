// The quit confirmation.
#pragma once

#include "dialogs/NDialog.h"

namespace Kit {

class ExitDlg : public NDialog
{
public:
    explicit ExitDlg(AppBase* app);
    ~ExitDlg() override;
    // "idYesBtn" waits 100 ms, then the application shuts down; "idNoBtn" closes.
    void OnButtonClicked(ButtonWidget* button) override;
    // Escape answers no; Enter does nothing.
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;
};

} // namespace Kit
