// The main menu.
#include "dialogs/MainMenuDlg.h"

#include "dialogs/DialogManager.h"
#include "dialogs/NMainField.h"
#include "dialogs/ProfileManager.h"
#include "game/IGameApp.h"
#include "game/NPlayer.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/NImage.h"
#include "tavro/NText.h"

namespace Kit {
namespace {
// Menus that loaded "MAIN_MENU_ONLY" and still exist: a menu that replaces another one (or one
// that was never shown) must not take the pictures from under the one on the screen.
int gMenusHoldingScene = 0;
} // namespace

MainMenuDlg::MainMenuDlg(AppBase* app, bool showHighscores)
    : NDialog(app, "MainMenu", nullptr), mShowHighscores(showHighscores)
{
    if (showHighscores) {
        mSignals.AddSignal("show_highscores", 100);
        mSignals.Start();
    }
}

MainMenuDlg::~MainMenuDlg()
{
    Release();
    if (mHoldsGroup && --gMenusHoldingScene == 0 && mApp && mApp->mResourceManager)
        mApp->mResourceManager->UnloadGroup("MAIN_MENU_ONLY");
}

void MainMenuDlg::Prepare()
{
    mApp->mResourceManager->LoadResources("MAIN_MENU_ONLY");
    if (!mHoldsGroup) {
        mHoldsGroup = true;
        ++gMenusHoldingScene;
    }
    SetupFromXml();
    mHelloText = &dynamic_cast<NText&>(*FindControl("idHelloText"));
    mRibbon = &dynamic_cast<NImage&>(*FindControl("idRibbon"));
    auto* scene = new NMainField(this, "idMainField");
    AddControl(SharedPtr<NControl>(scene), "idMainField");
    mScene = scene;
    NPlayer* player = NPlayer::Instance();
    player->SetBackgroundSound("SND_FON");
    if (!player->mMenu)
        player->PlayMenuMusic();
}

void MainMenuDlg::Release()
{
    if (!mScene)
        return;
    ControlList controls = mControls;
    ClearChildren();
    if (mApp && mApp->mWidgetManager)
        for (const SharedPtr<NControl>& control : controls)
            if (Widget* widget = control->GetControlWidget(); widget && widget->mParent)
                widget->mParent->RemoveChild(widget);
    controls.clear();
    mScene = nullptr;
    mHelloText = nullptr;
    mRibbon = nullptr;
}

void MainMenuDlg::DrawBox(Graphics* g)
{
    const int32_t from = mScene ? mScene->OpaqueFromRow() : -1;
    if (from < 0 || !g->DrawsImagesPlain() || mScene->mX > 0 || mScene->mX + mScene->mWidth < mWidth) {
        NDialog::DrawBox(g);
        return;
    }
    Graphics above(*g);
    constexpr int32_t kFar = 1 << 24;
    above.ClipRect(-kFar, -kFar, 2 * kFar, kFar + mScene->mY + from);
    NDialog::DrawBox(&above);
}

void MainMenuDlg::SetHelloText(const std::wstring& text)
{
    if (mHelloText)
        mHelloText->SetText(text);
}

void MainMenuDlg::UpdateGreeting()
{
    if (!mHelloText || !mRibbon)
        return;
    std::wstring name;
    if (IGameApp* game = GetGameApp())
        if (ProfileManager* profiles = game->GetProfileManager())
            name = profiles->GetUserName();
    if (name.empty()) {
        SetHelloText(LookupString("HELLO_TEMP"));
        mRibbon->MoveTo(-114, mRibbon->mY);
        return;
    }
    SetHelloText(LookupString("HELLO") + L" " + name + LookupString("HELLO_EXCLAMATION"));
    // The ribbon follows the name alone, not the whole greeting.
    const int32_t x = mHelloText->mFont ? mHelloText->mFont->MeasureWidestLine(name) - 20 - 228
                                        : int32_t(name.size()) * 19 - 228;
    mRibbon->MoveTo(x, mRibbon->mY);
}

void MainMenuDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    const std::string& id = button->mName;
    if (id == "idStartGame") {
        bool comicsSeen = false;
        if (IGameApp* game = GetGameApp())
            if (ProfileManager* profiles = game->GetProfileManager())
                comicsSeen = profiles->mProfile.comicsSeen != 0;
        if (comicsSeen)
            GetDialogManager()->ShowMap(false);
        else
            GetDialogManager()->ShowComics("comics_01");
    } else if (id == "idChangePlayer") {
        GetDialogManager()->ShowProfiles();
    } else if (id == "idOptions") {
        GetDialogManager()->ShowOptions();
    } else if (id == "idHighscores") {
        GetDialogManager()->ShowHighscores();
    } else if (id == "idExit") {
        GetDialogManager()->ShowExit();
    }
}

void MainMenuDlg::OnControlSignal(NControl* /*sender*/, const std::string& signal, const std::string& value)
{
    if (signal == "keycode" && value == "escape")
        GetDialogManager()->ShowExit();
}

void MainMenuDlg::OnSignal(std::string /*generatorName*/, std::string signalName)
{
    if (signalName == "show_highscores" && mShowHighscores)
        GetDialogManager()->ShowHighscores();
}

} // namespace Kit
