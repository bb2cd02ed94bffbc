// The world map screen.
#include "dialogs/MapDlg.h"

#include "dialogs/Dot.h"
#include "dialogs/DialogManager.h"
#include "dialogs/NMapField.h"
#include "dialogs/ProfileManager.h"
#include "game/IGameApp.h"
#include "game/NPlayer.h"

#include "duzeze/appframework/app/TypedKeyBuffer.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "tavro/NButton.h"

#include <cstdlib>

namespace Kit {

// Turns clicks, keys and map signals into calls to the dialog manager. Prepare builds the controls
// and the map field, and OnBecameCurrent later decides whether the valleys button is visible. The
// start button and a double click on a point both end in OpenLevelBriefing.
MapDlg::MapDlg(AppBase* app) : NDialog(app, "MapMenu", nullptr) {}

void MapDlg::Prepare()
{
    SetupFromXml();
    // Made after SetupFromXml, which calls ClearChildren. The SharedPtr given to AddControl owns
    // the field; mMapField is only a plain pointer to it.
    auto* field = new NMapField(this, "idMapField");
    mMapField = field;
    AddControl(SharedPtr<NControl>(field), "idMapField");
    if (IGameApp* game = GetGameApp())
        if (ProfileManager* profiles = game->GetProfileManager())
            profiles->UpdateProgressSummary();
    // The cast is to a reference, so a control of another type throws std::bad_cast instead of
    // leaving a null pointer.
    mValleysButton = &dynamic_cast<NButton&>(*FindControl("idValleys"));
    NPlayer* player = NPlayer::Instance();
    player->SetBackgroundSound("SND_FON_MAP");
    if (!player->mMenu)
        player->PlayMenuMusic();
}

void MapDlg::OnBecameCurrent()
{
    bool expert = false;
    if (IGameApp* game = GetGameApp())
        if (ProfileManager* profiles = game->GetProfileManager())
            expert = profiles->HasExpertResults();
    if (mValleysButton)
        mValleysButton->SetShown(expert);
}

void MapDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    const std::string& id = button->mName;
    if (id == "idStartGame") {
        // A map without points has nothing selected: the button does nothing then.
        if (mMapField)
            if (SharedPtr<Dot> dot = mMapField->GetSelectedDot())
                OpenLevelBriefing(dot->number);
    } else if (id == "idValleys") {
        GetDialogManager()->ShowValleys(0, false);
    } else if (id == "idBack") {
        GetDialogManager()->ShowMainMenu(false);
    }
}

void MapDlg::OnControlSignal(NControl* /*sender*/, const std::string& signal, const std::string& value)
{
    // Text that does not begin with a number gives 0 and so opens level 1. The base's "keycode"
    // signals also arrive here and have no effect.
    if (signal == "dot_doubleclick")
        OpenLevelBriefing(int32_t(std::strtol(value.c_str(), nullptr, 10)));
}

void MapDlg::OpenLevelBriefing(int32_t number)
{
    if (number < 0)
        number = 0;
    // Points count from 0 and levels from 1: point 4 opens level 5, and -1 opens level 1.
    GetDialogManager()->ShowLoadLevel(number + 1);
}

void MapDlg::OnChar(wchar_t ch)
{
    if (mMapField)
        mMapField->OnChar(ch);
}

void MapDlg::OnKeyDown(int32_t key)
{
    NDialog::OnKeyDown(key);
    if (TypeCheatKey(key))
        if (IGameApp* game = GetGameApp())
            game->SetDeveloperMode(true);
}

} // namespace Kit
