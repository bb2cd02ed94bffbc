// The message popup with OK.
#pragma once

#include "dialogs/NDialog.h"

namespace Kit {

class NText;

class MsgDlg : public NDialog
{
public:
    // Built from "MessageMenu"; "idHeaderText" gets the text of the id, whatever it is, with
    // `insert` in place of its first "%s" when one is given (the text is never a format string).
    MsgDlg(AppBase* app, const std::string& textId, const std::wstring& insert = std::wstring());
    ~MsgDlg() override;
    // "idOkBtn" closes.
    void OnButtonClicked(ButtonWidget* button) override;
    // Escape and Enter close as "idOkBtn" does.
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;

    NText* mHeaderText = nullptr;
};

} // namespace Kit
