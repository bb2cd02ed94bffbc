// The high-score popup.
#include "dialogs/HighscoresDlg.h"

#include "dialogs/ProfileManager.h"
#include "game/IGameApp.h"

#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "tavro/NText.h"

#include <string>

namespace Kit {

// Fills its rows once, while being built, from the score table of the profile manager; later
// changes to the table do not reach an open popup. After that it only waits for a button or key to
// close it.
HighscoresDlg::HighscoresDlg(AppBase* app) : NDialog(app, "HighscoresMenu", nullptr)
{
    SetupFromXml();
    IGameApp* game = GetGameApp();
    ProfileManager* profiles = game ? game->GetProfileManager() : nullptr;
    for (int row = 1; row <= kRows; ++row) {
        // Both lookups come before the profile test, so a control of the wrong type throws
        // std::bad_cast even when there are no scores to show.
        NText& name = dynamic_cast<NText&>(*FindControl("idN" + std::to_string(row)));
        NText& value = dynamic_cast<NText&>(*FindControl("idV" + std::to_string(row)));
        if (!profiles)
            continue;
        // Control ids count from 1 and the table from 0: "idN7" shows mScores[6].
        const ScoreEntry& entry = profiles->mScores[size_t(row - 1)];
        name.SetText(entry.GetName());
        value.SetText(std::to_wstring(entry.GetScore()));
    }
}

HighscoresDlg::~HighscoresDlg() = default;

void HighscoresDlg::OnControlSignal(NControl* /*sender*/, const std::string& signal, const std::string& value)
{
    if (signal == "keycode" && (value == "escape" || value == "enter"))
        CloseAndReturn();
}

void HighscoresDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    if (button->mName == "idOkBtn")
        CloseAndReturn();
}

} // namespace Kit
