// The players popup.
#include "dialogs/ProfilesDlg.h"

#include "dialogs/DialogManager.h"
#include "dialogs/EnterNameDlg.h"
#include "dialogs/ProfileManager.h"
#include "game/IGameApp.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "tavro/NButton.h"
#include "tavro/NList.h"

namespace Kit {
namespace {

// Shows the player names in a list and passes every change on to the profile manager. A button
// click opens a name or yes/no popup through the dialog manager under a purpose string, and
// OnDialogResult picks its branch by that same string. Adding goes to the manager first and then
// refills the list. Renaming and removing edit the list first, because ListedNames() builds from
// its lines the names the manager is given, and a refusal refills the list. The name being edited
// waits in the dialog manager's mEditedName between the click and the answer.
ProfileManager* Profiles()
{
    IGameApp* game = GetGameApp();
    return game ? game->GetProfileManager() : nullptr;
}

} // namespace

ProfilesDlg::ProfilesDlg(AppBase* app) : NDialog(app, "ProfilesMenu", nullptr)
{
    SetupFromXml();
    // The casts go to references, so a control of another type throws std::bad_cast here instead
    // of leaving a null pointer for later.
    mList = &dynamic_cast<NList&>(*FindControl("idList"));
    mNewButton = &dynamic_cast<NButton&>(*FindControl("idNewBtn"));
    FillList();
}

ProfilesDlg::~ProfilesDlg() = default;

void ProfilesDlg::FillList()
{
    mList->RemoveAllLines();
    // OnButtonClicked, RemoveSelected and OnOk take a negative index as "nothing selected". With
    // no manager the list stays empty in that state.
    mList->mSelectIdx = -1;
    ProfileManager* profiles = Profiles();
    if (!profiles)
        return;
    for (const std::wstring& name : profiles->GetUserList())
        mList->AddLine(name, true);
    SelectUser(profiles->GetUserName());
    UpdateNewButton();
}

void ProfilesDlg::SelectUser(const std::wstring& name)
{
    const int32_t index = mList->GetLineIndex(name);
    if (index >= 0) {
        mList->SetSelect(index);
        mList->ScrollToLine(index);
    }
}

// With 7 lines the button shows, with 8 it hides. A hidden popup keeps it hidden whatever the
// count, since FillList also comes here.
void ProfilesDlg::UpdateNewButton() { mNewButton->SetShown(mVisible && mList->GetLineCount() < kMaxProfiles); }

void ProfilesDlg::SetShown(bool shown)
{
    NDialog::SetShown(shown);
    UpdateNewButton();
}

void ProfilesDlg::OnSignal(std::string /*generatorName*/, std::string signalName)
{
    // RemoveSelected queued this signal earlier, so the count is tested again on arrival: a list
    // that has a player by then needs no name popup.
    if (signalName == "need_one_profile" && mList->GetLineCount() == 0)
        GetDialogManager()->ShowEnterName(this, "need_one_profile", L"");
}

void ProfilesDlg::OnControlSignal(NControl* /*sender*/, const std::string& signal, const std::string& value)
{
    if (signal == "keycode" && (value == "escape" || value == "enter"))
        OnOk();
}

void ProfilesDlg::OnKeyDown(int32_t key)
{
    if (key == 13 || key == 27)
        NDialog::OnKeyDown(key);
    else
        mList->OnKeyDown(key);
}

void ProfilesDlg::OnMouseWheel(int32_t delta) { mList->OnMouseWheel(delta); }

void ProfilesDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    const std::string& id = button->mName;
    SharedPtr<DialogManager> router = GetDialogManager();
    if (id == "idOkBtn") {
        OnOk();
    } else if (id == "idNewBtn") {
        router->ShowEnterName(this, "new", L"");
    } else if (id == "idEditBtn") {
        const std::wstring selected = mList->GetSelectedLine();
        if (mList->mSelectIdx < 0 || mList->mSelectIdx >= mList->GetLineCount())
            return;
        // Set before the popup opens: RenameSelected later finds the line by this name and not by
        // the selection.
        router->mEditedName = selected;
        router->ShowEnterName(this, "edit", selected);
    } else if (id == "idRemoveBtn") {
        // The question opens without a look at the selection; RemoveSelected checks it after a
        // "yes".
        router->ShowYesNo(this, "remove_profile", "PROFILES_SURE_DELETE");
    }
}

void ProfilesDlg::OnDialogResult(NDialog* sender, std::string purpose, std::string result)
{
    ProfileManager* profiles = Profiles();
    if (!profiles)
        return;
    // Null when the sender is not a name popup, which is why both name branches test it before
    // asking for the name.
    auto* nameDialog = dynamic_cast<EnterNameDlg*>(sender);
    if ((purpose == "new" || purpose == "need_one_profile") && result == "ok" && nameDialog) {
        const std::wstring name = nameDialog->GetName();
        if (!profiles->AddUser(name))
            return;
        // FillList selects the manager's current player, so the new name has to be selected
        // afterwards.
        FillList();
        SelectUser(name);
    } else if (purpose == "edit" && result == "ok" && nameDialog) {
        const std::wstring name = nameDialog->GetName();
        // A name the manager already finds ends the edit before the list is touched.
        if (profiles->FindUser(name))
            return;
        RenameSelected(name);
    } else if (purpose == "remove_profile" && result == "yes") {
        RemoveSelected();
    }
    UpdateNewButton();
}

std::vector<std::string> ProfilesDlg::ListedNames() const
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < mList->GetLineCount(); ++i)
        names.push_back(ToNarrow(mList->GetLine(i)));
    return names;
}

void ProfilesDlg::RenameSelected(const std::wstring& newName)
{
    SharedPtr<DialogManager> router = GetDialogManager();
    const std::wstring oldName = router->mEditedName;
    const int32_t index = mList->GetLineIndex(oldName);
    if (index < 0)
        return;
    // The line changes before the manager is called so that ListedNames() holds the new name. With
    // lines Ann and Bob, renaming Bob to Cy passes Ann and Cy, and Bob and Cy as the old and new
    // name.
    mList->SetLine(index, newName);
    ProfileManager* profiles = Profiles();
    if (!profiles || !profiles->RenameUser(ListedNames(), oldName, newName)) {
        // The file keeps the old name, and so does the profile: the lines are read again.
        FillList();
        return;
    }
    router->mEditedName = newName;
}

void ProfilesDlg::RemoveSelected()
{
    int32_t index = mList->mSelectIdx;
    if (index < 0 || index >= mList->GetLineCount())
        return; // nothing selected: nothing removed
    // Taken before the line goes, as RemoveUser still needs the name once ListedNames() no longer
    // has it.
    const std::wstring name = mList->GetLine(index);
    mList->RemoveLine(index);
    ProfileManager* profiles = Profiles();
    if (!profiles || !profiles->RemoveUser(ListedNames(), name)) {
        // The file still lists the player: its profile stays.
        FillList();
        return;
    }
    // The selection stays at the same place, or moves up if that was the last line. Removing index
    // 2 of 3 lines leaves 2, so index 1 is selected; removing the only line gives -1 and selects
    // nothing.
    if (index >= mList->GetLineCount())
        --index;
    mList->mSelectIdx = -1;
    if (index >= 0) {
        mList->SetSelect(index);
        mList->ScrollToLine(index);
    }
    if (mList->GetLineCount() == 0) {
        // The question popup closes (and the router steps back) after this answer; the name
        // popup must come after that.
        mSignals.AddSignal("need_one_profile", 0);
        mSignals.Start();
    }
}

void ProfilesDlg::OnOk()
{
    // With no valid selection the current player is left as it is, and the popup closes all the
    // same.
    if (mList->mSelectIdx >= 0 && mList->mSelectIdx < mList->GetLineCount())
        if (ProfileManager* profiles = Profiles())
            profiles->SetUser(mList->GetLine(mList->mSelectIdx));
    CloseAndReturn();
}

} // namespace Kit
