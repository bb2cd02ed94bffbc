// The name popup.
#include "dialogs/EnterNameDlg.h"

#include "dialogs/DialogManager.h"
#include "dialogs/IDialogResult.h"
#include "dialogs/PlayerNames.h"
#include "dialogs/ProfileManager.h"
#include "game/IGameApp.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "tavro/NEdit.h"

#include <algorithm>

namespace Kit {
namespace detail {

// The letters that take the room of more than one: W, M and the wide Cyrillic capitals.
bool IsWideNameLetter(wchar_t ch)
{
    // Lists capitals only, so a lower-case wide letter counts as narrow; AcceptChar capitalises
    // the field's text before counting with this.
    switch (ch) {
    case L'W': case L'M':
    case 0x0416: case 0x041C: case 0x0424: case 0x0426: case 0x0428: case 0x0429: case 0x042B: case 0x042E:
        return true;
    default:
        return false;
    }
}

// Null when there is no game object or it has no profile manager, so callers test the result
// before use.
ProfileManager* Profiles()
{
    IGameApp* game = GetGameApp();
    return game ? game->GetProfileManager() : nullptr;
}

} // namespace detail

EnterNameDlg::EnterNameDlg(AppBase* app, IDialogResult* result, const std::string& purpose,
                           const std::wstring& name)
    : NDialog(app, "EnterNameMenu", result), mPurpose(purpose)
{
    SetupFromXml();
    // The reference cast throws std::bad_cast if the control is of another type, so a constructed
    // popup has a usable mEdit, which the other methods dereference without a test.
    mEdit = &dynamic_cast<NEdit&>(*FindControl("idEdit"));
    std::wstring initial = name;
    if (!CancelAllowed() && initial.empty())
        initial = LookupString("DEFAULT_USER_NAME");
    mEdit->SetText(initial);
    mEdit->mMaxChars = kMaxNameChars;
    if (!CancelAllowed())
        FindControl("idCancelBtn")->GetControlWidget()->SetInactive(true);
}

EnterNameDlg::~EnterNameDlg() = default;

bool EnterNameDlg::CancelAllowed() const { return mPurpose != "first_profile" && mPurpose != "need_one_profile"; }

void EnterNameDlg::OnUpdate()
{
    NDialog::OnUpdate();
    Invalidate();
}

void EnterNameDlg::OnControlSignal(NControl* /*sender*/, const std::string& signal, const std::string& value)
{
    if (signal == "keycode" && value == "escape")
        OnCancel();
}

void EnterNameDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    if (button->mName == "idOkBtn")
        OnOk();
    else if (button->mName == "idCancelBtn")
        OnCancel();
}

void EnterNameDlg::OnEditEnter(std::string /*name*/, std::wstring& /*text*/) { OnOk(); }

bool EnterNameDlg::AcceptChar(std::string /*name*/, wchar_t ch)
{
    // Capitals come first because the wide-letter count below knows no lower-case letters.
    mEdit->mString = ToUpper(mEdit->mString);
    const std::wstring& text = mEdit->mString;
    const auto wide = std::count_if(text.begin(), text.end(), detail::IsWideNameLetter);
    // The limit looks at the text before ch is added. "WWWWWA" (five wide, six in all) still takes
    // one more character, "WWWWWAB" takes none, and six wide letters end the input at once.
    if (wide >= 6 || (wide == 5 && text.size() >= 7))
        return false;
    return !IsRefusedNameChar(ch) && !IsControlNameChar(ch) && IsCodePageChar(ch);
}

bool EnterNameDlg::AcceptText(std::string /*name*/, std::wstring& text)
{
    // Changes the caller's string in place; the text is never refused here.
    text = ToUpper(text);
    Invalidate();
    return true;
}

std::wstring EnterNameDlg::GetName() const { return mEdit->mString; }

bool EnterNameDlg::ValidateName()
{
    ProfileManager* profiles = detail::Profiles();
    // Without a profile manager the check for a stored name is skipped and only the empty test
    // below remains.
    if (profiles && profiles->FindUser(GetName())) {
        mEdit->SetText(L"");
        if (SharedPtr<DialogManager> router = GetDialogManager())
            router->ShowMessage("ENTER_ANOTHER_NAME");
        return false;
    }
    // An empty name is refused without a message; the popup just stays open.
    return !GetName().empty();
}

void EnterNameDlg::OnOk()
{
    if (!ValidateName())
        return;
    // Reported before closing, while the receiver can still read the name from the popup it is
    // handed.
    if (mResult)
        mResult->OnDialogResult(this, mPurpose, "ok");
    CloseAndReturn();
}

void EnterNameDlg::OnCancel()
{
    // Needed besides the inactive button, since Escape arrives here through OnControlSignal
    // without touching that button.
    if (!CancelAllowed())
        return;
    if (mResult)
        mResult->OnDialogResult(this, mPurpose, "cancel");
    CloseAndReturn();
}

} // namespace Kit
