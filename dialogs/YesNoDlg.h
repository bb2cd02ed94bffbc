// The question popup with yes and no.
#pragma once

#include "dialogs/NDialog.h"

namespace Kit {

class NText;

class YesNoDlg : public NDialog
{
public:
    // Built from "YesNoMenu"; a non-empty text id fills "idHeaderText".
    YesNoDlg(AppBase* app, IDialogResult* result, const std::string& purpose, const std::string& textId);
    ~YesNoDlg() override;
    // "idYesBtn" and "idNoBtn" tell the listener "yes" or "no", then close.
    void OnButtonClicked(ButtonWidget* button) override;
    // No key does anything here.
    void OnKeyDown(int32_t key) override;

    std::string mPurpose;
    NText* mHeaderText = nullptr;
};

} // namespace Kit
