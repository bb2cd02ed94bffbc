// A tutorial page of the level.
#pragma once

#include "dialogs/NDialog.h"

namespace Kit {

class TutorialDlg : public NDialog
{
public:
    // Built from "TutorialMenu": "idTutorialImage" gets the image of the id, which must be loaded;
    // "idTutorialText" the text of the id unless it is empty. The listener is never told.
    TutorialDlg(AppBase* app, IDialogResult* result, const std::string& imageId, const std::string& textId);
    ~TutorialDlg() override;
    // "idContinueBtn" closes.
    void OnButtonClicked(ButtonWidget* button) override;
    // Escape and Enter as "idContinueBtn".
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;
};

} // namespace Kit
