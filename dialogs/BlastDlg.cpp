// The blast game screen and the popup that introduces the mini-game.
#include "dialogs/BlastDlg.h"

#include "dialogs/DialogManager.h"
#include "dialogs/ProfileManager.h"

#include "game/IGameApp.h"
#include "game/NPlayer.h"
#include "game/blast/BlastField.h"
#include "game/blast/BlastLevel.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "tavro/FatalDataError.h"
#include "tavro/NText.h"

namespace Kit {

namespace {
// Runs the blast game's screen and the popup shown ahead of it. The game screen is empty until
// Prepare builds the controls, adds the field, loads the level and starts it; afterwards it passes
// characters to the field and sends requests for the pause menu to the dialog router. The popup
// builds itself in its constructor, raises a flag on the router, and lowers it again when
// dismissed by button or key.
constexpr int32_t kEscape = 27;
} // namespace

BlastDlg::BlastDlg(AppBase* app, int32_t levelIndex) : NDialog(app, "BlastMenu", nullptr), mLevelIndex(levelIndex) {}

BlastDlg::~BlastDlg() = default;

BlastLevel BlastDlg::DefaultLevel(int32_t levelIndex)
{
    BlastLevel level;
    // A level the file does not hold is stored under the number it was opened with.
    level.index = levelIndex;
    return level;
}

void BlastDlg::Prepare()
{
    // Comes first, because the task text control looked up below is built here.
    SetupFromXml();
    auto* field = new BlastField(this, "idBlastField");
    mField = field;
    AddControl(SharedPtr<NControl>(static_cast<NControl*>(field)), "idBlastField");
    // Stays null without a game or profile manager; the finished count is then 0.
    ProfileManager* profiles = nullptr;
    if (IGameApp* game = GetGameApp()) profiles = game->GetProfileManager();
    if (profiles) profiles->UpdateProgressSummary();
    field->screenLevel = mLevelIndex;
    field->storedFinishedCount = profiles ? int32_t(profiles->mProfile.GetFinishedCount()) : 0;
    NPlayer* player = NPlayer::Instance();
    player->SetBackgroundSound("SND_FON");
    player->StopMusic();
    player->mRepeat = true;
    player->SwitchMusic(2);
    BlastLevel level = DefaultLevel(mLevelIndex);
    LoadBlastLevels(mLevelIndex, level);
    // Only a level with a text id needs the control, so a dialog without it still works for the
    // others.
    if (!level.taskTextId.empty()) {
        SharedPtr<NControl> control = FindControl("idTaskText");
        auto* text = dynamic_cast<NText*>(control.Get());
        if (!text) FatalDataError("Dialog \"BlastMenu\" has no text control \"idTaskText\" for the level's task text");
        text->SetText(LookupString(level.taskTextId));
    }
    field->StartLevel(level);
    field->ended = false;
    field->won = false;
    field->startRise->Start();
}

void BlastDlg::Release() { NPlayer::Instance()->StopMusic(); }

void BlastDlg::OnKeyDown(int32_t key)
{
    if (key == kEscape) GetDialogManager()->ShowGameMenu();
}

void BlastDlg::OnChar(wchar_t ch)
{
    if (mField) mField->OnChar(ch);
}

void BlastDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    // mPaused acts as a latch: it is set before the menu is requested, so a second click returns
    // here until something outside this method clears it.
    if (button->mName != "idMenu" || mPaused) return;
    mPaused = true;
    // No second menu is requested when the field is already paused.
    if (!IsFieldPaused()) OpenGameMenu();
}

void BlastDlg::OpenGameMenu() { GetDialogManager()->ShowGameMenu(); }

bool BlastDlg::IsFieldPaused() const { return mField && mField->paused; }

void BlastDlg::SetFieldPaused(bool paused)
{
    if (mField) mField->paused = paused;
}

BlastBeforeDlg::BlastBeforeDlg(AppBase* app) : NDialog(app, "BlastBeforeMenu", nullptr)
{
    SetupFromXml();
    if (DialogManager* router = DialogManager::Instance()) router->mIntroductionOpen = true;
}

BlastBeforeDlg::~BlastBeforeDlg() = default;

void BlastBeforeDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    if (button->mName == "idContinueBtn") Continue();
}

void BlastBeforeDlg::OnControlSignal(NControl* sender, const std::string& signal, const std::string& value)
{
    // These two keys are consumed here; other signals go on to the base class.
    if (signal == "keycode" && (value == "escape" || value == "enter")) {
        Continue();
        return;
    }
    NDialog::OnControlSignal(sender, signal, value);
}

void BlastBeforeDlg::Continue()
{
    // Held in a local, so the call to Back after KillDialog does not touch this dialog, which may
    // no longer be usable.
    SharedPtr<DialogManager> router = GetDialogManager();
    router->mIntroductionOpen = false;
    mApp->KillDialog(this);
    router->Back();
}

} // namespace Kit
