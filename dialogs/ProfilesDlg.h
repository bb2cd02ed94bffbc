// The players popup: the names of "users.dat" in code order, and new, rename, remove and choose.
#pragma once

#include "dialogs/IDialogResult.h"
#include "dialogs/NDialog.h"

#include <string>
#include <vector>

namespace Kit {

class NButton;
class NList;

class ProfilesDlg : public NDialog, public IDialogResult
{
public:
    // No new player once this many are stored.
    static constexpr int32_t kMaxProfiles = 8;

    // Built from "ProfilesMenu", with the list filled and the current player selected.
    explicit ProfilesDlg(AppBase* app);
    ~ProfilesDlg() override;

    // Escape and Enter choose the selected player.
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;
    // The arrow keys, Page Up, Page Down, Home and End move the list's selection, and its view
    // follows (ListWidget::OnKeyDown); Escape and Enter go on to the dialog.
    void OnKeyDown(int32_t key) override;
    // The wheel scrolls the list (the popup has the keyboard focus, so wherever the mouse is).
    void OnMouseWheel(int32_t delta) override;
    void OnButtonClicked(ButtonWidget* button) override;
    // Showing the popup shows its controls; the new-player button then follows the line count.
    void SetShown(bool shown) override;
    // "need_one_profile": the name popup for a new first player, asked for by a removal.
    void OnSignal(std::string generatorName, std::string signalName) override;
    // The answers of the name popups ("new", "edit", "need_one_profile") and of the removal question.
    void OnDialogResult(NDialog* sender, std::string purpose, std::string result) override;

    // Fills the list from "users.dat" (names that break the name rules are left out) and selects
    // the current player. The list shows eight lines; more scroll.
    void FillList();
    // Selects the name's line and scrolls it into view.
    void SelectUser(const std::wstring& name);
    // The lines in list order, as "users.dat" stores them.
    std::vector<std::string> ListedNames() const;
    // The line of the name being changed gets the new name in place; the profile file follows
    // (ProfileManager::RenameUser). When the rename is refused (a file stands under the new name's
    // profile) or the list cannot be written, neither changes: the lines are read again.
    void RenameSelected(const std::wstring& newName);
    // Removes the selected line and its profile file. With no line left it asks for a new player
    // at the next update, once the question popup that brought the removal has closed. When the
    // list cannot be written, the profile stays and the lines are read again from the file.
    void RemoveSelected();
    // Chooses the selected player and closes.
    void OnOk();

    NList* mList = nullptr;
    NButton* mNewButton = nullptr;

private:
    void UpdateNewButton();
};

} // namespace Kit
