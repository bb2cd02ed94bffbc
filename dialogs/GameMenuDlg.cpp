// The pause menu.
#include "dialogs/GameMenuDlg.h"

#include "dialogs/DialogManager.h"
#include "game/IGameApp.h"
#include "game/NPlayer.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/TypedKeyBuffer.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"

namespace Kit {
namespace {

// Routes the choices of the pause menu to the dialog manager. Continue, replay and back to the map
// first remove the menu through the application, and the latter two also silence the player before
// moving on. Does nothing here when no player exists.
void StopAllSounds()
{
    if (NPlayer* player = NPlayer::Instance())
        player->StopAllSounds();
}

} // namespace

GameMenuDlg::GameMenuDlg(AppBase* app) : NDialog(app, "GameMenu", nullptr) { SetupFromXml(); }

GameMenuDlg::~GameMenuDlg() = default;

void GameMenuDlg::Continue()
{
    mApp->KillDialog(this);
    GetDialogManager()->Back();
}

void GameMenuDlg::OnKeyDown(int32_t key)
{
    NDialog::OnKeyDown(key);
    // Sees the key before the Escape test, so Escape enters the typed history as well.
    if (TypeCheatKey(key))
        if (IGameApp* game = GetGameApp())
            game->SetDeveloperMode(true);
    if (key == 27)
        Continue();
}

void GameMenuDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    // A reference into the button, read only while choosing the branch and not after a branch has
    // killed the menu.
    const std::string& id = button->mName;
    if (id == "idContinueBtn") {
        Continue();
    } else if (id == "idReplayBtn") {
        mApp->KillDialog(this);
        StopAllSounds();
        SharedPtr<DialogManager> router = GetDialogManager();
        router->Back();
        router->ReplayLevel();
    } else if (id == "idSettingsBtn") {
        // Settings, like exit below, opens without killing this menu.
        GetDialogManager()->ShowOptions();
    } else if (id == "idBackToMapBtn") {
        mApp->KillDialog(this);
        StopAllSounds();
        GetDialogManager()->ShowMap(true);
    } else if (id == "idExitBtn") {
        GetDialogManager()->ShowExit();
    }
}

} // namespace Kit
