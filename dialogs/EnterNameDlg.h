// The popup that asks for a player name: capitals only, at most nine characters, none that could
// not name a player file.
#pragma once

#include "dialogs/NDialog.h"

#include <string>

namespace Kit {

class NEdit;

class EnterNameDlg : public NDialog
{
public:
    // The field's limit; a longer initial name stays whole until the next edit.
    static constexpr int32_t kMaxNameChars = 9;

    // Built from "EnterNameMenu". The tags "first_profile" and "need_one_profile" put the
    // "DEFAULT_USER_NAME" text into an empty field and make the cancel button inactive.
    EnterNameDlg(AppBase* app, IDialogResult* result, const std::string& purpose, const std::wstring& name);
    ~EnterNameDlg() override;

    void OnUpdate() override;
    // Escape cancels (where cancelling is allowed).
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;
    // "idOkBtn" confirms, "idCancelBtn" cancels.
    void OnButtonClicked(ButtonWidget* button) override;
    // Enter in the field confirms.
    void OnEditEnter(std::string name, std::wstring& text) override;
    // Refuses a character when the name has no room for it, when it is one of the characters a
    // player name may not hold, a control character, or one the code page lacks.
    bool AcceptChar(std::string name, wchar_t ch) override;
    // The text becomes capitals.
    bool AcceptText(std::string name, std::wstring& text) override;

    // The field's text.
    std::wstring GetName() const;
    const std::string& GetPurpose() const { return mPurpose; }
    // A name "users.dat" does not hold yet and that is not empty; a stored name empties the field
    // and shows "ENTER_ANOTHER_NAME".
    bool ValidateName();
    void OnOk();
    void OnCancel();

    NEdit* mEdit = nullptr;
    std::string mPurpose;

private:
    bool CancelAllowed() const;
};

} // namespace Kit
