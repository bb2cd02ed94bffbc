// The main menu.
#include "dialogs/MainMenuDlg.h"

#include "dialogs/DialogManager.h"
#include "dialogs/NMainField.h"
#include "dialogs/ProfileManager.h"
#include "game/BlackWidget.h"
#include "game/IGameApp.h"
#include "game/NPlayer.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/NImage.h"
#include "tavro/NText.h"

#include <algorithm>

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

Rect MainMenuDlg::HidesBackdropRows(const Graphics& g, const Rect& area)
{
    // A widget is drawn after the backdrop in this frame when it is shown, marked to be drawn and
    // lies above the backdrop at the tree's top level.
    auto drawnAfter = [this](Widget* widget) {
        return widget->mVisible && widget->mDirty && widget->mParent == mManager &&
               mManager->IsLowerThan(mBackdrop.get(), widget);
    };
    if (!mScene || !mManager || !mBackdrop || !drawnAfter(this) || !drawnAfter(mScene) ||
        !g.DrawsImagesPlain() || (mApp && mApp->Is3DAccelerated()))
        return Rect();
    const int32_t from = mScene->OpaqueFromRow();
    const Image* front = mScene->mFront;
    if (from < 0 || !front || mScene->mX > area.mX || mScene->mX + front->mWidth < area.mX + area.mWidth)
        return Rect();
    // The landscape is opaque from that row down to its bottom.
    int32_t top = mScene->mY + from;
    const int32_t bottom = mScene->mY + NMainField::kFrontTop + front->mHeight;
    // The box goes on upwards from the landscape (DrawBox leaves out only what lies under it) in nine
    // parts (Graphics::DrawImageBox): every pixel of a screen row comes from one row of its picture,
    // a row of the top third, of the bottom third or, repeated, of the middle.
    auto* box = dynamic_cast<MemoryImage*>(mComponentImage);
    const int32_t w = box ? box->mWidth : 0, h = box ? box->mHeight : 0;
    const bool boxSpans = mApp && w >= 3 && h >= 3 && mWidth >= 2 * (w / 3) && mHeight >= 2 * (h / 3) &&
                          mX <= area.mX && mX + mWidth >= area.mX + area.mWidth;
    // The picture's row spans (kept with it until its pixels change) tell the rows without a
    // see-through pixel, which the blit copies as they are.
    const MemoryImage::AlphaRowSpan* spans =
        boxSpans ? box->GetNativeAlphaRowSpans(mApp->GetNativeDisplay()) : nullptr;
    const int32_t edge = h / 3;
    auto opaque = [&](int32_t row) {
        const int32_t source = row < edge              ? row
                               : row >= mHeight - edge ? h - (mHeight - row)
                                                       : edge + (row - edge) % (h - 2 * edge);
        return spans[source].seeThroughBegin >= spans[source].seeThroughEnd;
    };
    if (spans)
        while (top > std::max(mY, area.mY) && top - 1 < mY + mHeight && opaque(top - 1 - mY))
            --top;
    return Rect(area.mX, top, area.mWidth, bottom - top);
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
