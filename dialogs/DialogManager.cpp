// The screen and popup router.
#include "dialogs/DialogManager.h"

#include "dialogs/BlastDlg.h"
#include "dialogs/ComicsDlg.h"
#include "dialogs/EnterNameDlg.h"
#include "dialogs/ExitDlg.h"
#include "dialogs/GameMenuDlg.h"
#include "dialogs/HighscoresDlg.h"
#include "dialogs/ItemInfoDlg.h"
#include "dialogs/LoadLevelDlg.h"
#include "dialogs/MapDlg.h"
#include "dialogs/MainMenuDlg.h"
#include "dialogs/MsgDlg.h"
#include "dialogs/NDialog.h"
#include "dialogs/OptionsDlg.h"
#include "dialogs/ProfileManager.h"
#include "dialogs/ProfilesDlg.h"
#include "dialogs/StatisticsDlg.h"
#include "dialogs/TimeOutDlg.h"
#include "dialogs/TimeOutMiniDlg.h"
#include "dialogs/TutorialDlg.h"
#include "dialogs/ValleyTutorialDlg.h"
#include "dialogs/ValleysDlg.h"
#include "dialogs/YesNoDlg.h"
#include "game/IGameApp.h"
#include "game/NPlayer.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "platform/tween/Easing.h"
#include "tavro/NEdit.h"

#include <cstdlib>

namespace Kit {
namespace {

// Switches the application between screens behind a fade and stacks popups over them. A screen
// request stores the dialog and its kind and starts the darkening; when that ends, OnDarkened
// removes the old screen, has ShowNextDialog put up the new one and lets the picture return.
// Popups skip the fade and are pushed at once. The stack lives in two parallel vectors, mDialogs
// and mKinds, which must always change together; a null dialog is a valid entry. This pointer is
// how the static OnDialogDestroyed finds the router.
DialogManager* gDialogManager = nullptr;

bool IsPopupKind(DialogKind kind) { return kind == DialogKind::Popup || kind == DialogKind::MessagePopup; }

// The kinds that PushEntry pauses when something is pushed over them and that Back resumes.
bool IsGameKind(DialogKind kind) { return kind == DialogKind::Level || kind == DialogKind::Blast; }

IGameApp* Game() { return GetGameApp(); }

} // namespace

// Goes through the application and shares ownership, while Instance() hands out the bare pointer
// that the constructor sets.
SharedPtr<DialogManager> GetDialogManager()
{
    IGameApp* game = GetGameApp();
    return game ? game->GetDialogManager() : SharedPtr<DialogManager>();
}

DialogManager* DialogManager::Instance() { return gDialogManager; }

DialogManager::DialogManager(AppBase* app) : mApp(app)
{
    gDialogManager = this;
    // The widget manager must already exist: both fades below are given the address of its
    // mFadeAlpha.
    WidgetManager* manager = mApp->mWidgetManager;
    manager->mFadeAlpha = 0.0f;
    manager->mFadeTweener.AddListener(this);
    mFadeIn = tween::TweenerParam(250.0f, tween::LINEAR, tween::EASE_OUT, 0.0f);
    mFadeIn.name = "fade_in";
    // The names refer to the black cover, not to the picture: "fade_in" raises the alpha to full
    // darkness and "fade_out" takes it back to 0.
    mFadeIn.AddProperty(&manager->mFadeAlpha, 255.0f);
    mFadeOut = tween::TweenerParam(250.0f, tween::LINEAR, tween::EASE_OUT, 0.0f);
    mFadeOut.name = "fade_out";
    mFadeOut.AddProperty(&manager->mFadeAlpha, 0.0f);
}

DialogManager::~DialogManager()
{
    if (mApp && mApp->mWidgetManager)
        mApp->mWidgetManager->mFadeTweener.RemoveListener(this);
    // Cleared only if no later router has taken the place. It also comes before the delete below,
    // so that an OnDialogDestroyed call from there finds no router and returns.
    if (gDialogManager == this)
        gDialogManager = nullptr;
    // A screen scheduled but never shown belongs to nobody else.
    delete mNextDialog;
    mNextDialog = nullptr;
}

void DialogManager::OnDialogDestroyed(NDialog* dialog)
{
    DialogManager* router = gDialogManager;
    if (!router || !dialog)
        return;
    // Entries are nulled rather than erased, which keeps the indices in step with mKinds and lets
    // Back still see the kind of a deleted dialog.
    for (NDialog*& entry : router->mDialogs)
        if (entry == dialog)
            entry = nullptr;
    if (router->mLastPushed == dialog)
        router->mLastPushed = nullptr;
    if (router->mNextDialog == dialog)
        router->mNextDialog = nullptr;
    if (router->mCurrentScreen == dialog)
        router->mCurrentScreen = nullptr;
}

// ----- screens -----

void DialogManager::RequestScreen(DialogKind kind, NDialog* dialog)
{
    // A screen replaced before the fade brought it was never prepared nor added.
    if (mNextDialog && mNextDialog != dialog) {
        NDialog* replaced = mNextDialog;
        // Let go of before the delete, so the field never names a dialog that is being destroyed.
        mNextDialog = nullptr;
        delete replaced;
    }
    mNextDialog = dialog;
    // mNextKind picks what ShowNextDialog puts up and keeps its value afterwards; mPendingChange
    // picks the follow-up work in OnDarkened and is reset there.
    mNextKind = kind;
    mPendingChange = kind;
    StartFade();
}

void DialogManager::StartFade()
{
    WidgetManager* manager = mApp->mWidgetManager;
    // A request made during a running fade starts again from a clear picture, with the older
    // tweens dropped, so the last request is the one carried out.
    manager->mFadeAlpha = 0.0f;
    manager->mFadeTweener.RemoveAllTweens();
    manager->mFadeTweener.AddTween(mFadeIn);
}

void DialogManager::ShowMainMenu(bool showHighscores)
{
    RequestScreen(DialogKind::MainMenu, new MainMenuDlg(mApp, showHighscores));
}

void DialogManager::ShowBlast(int32_t levelIndex)
{
    mLevelIndex = levelIndex;
    RequestScreen(DialogKind::Blast, new BlastDlg(mApp, levelIndex));
}

void DialogManager::StartLevel(int32_t levelIndex)
{
    mLevelIndex = levelIndex;
    // A level has no dialog; ShowNextDialog starts it from mLevelIndex once the picture is dark.
    RequestScreen(DialogKind::Level, nullptr);
}

void DialogManager::ShowMap(bool stopMusic)
{
    // The music stops at once, not when the picture is dark, and the map's branch in OnDarkened
    // starts none.
    if (stopMusic)
        NPlayer::Instance()->StopMusic();
    RequestScreen(DialogKind::Map, new MapDlg(mApp));
}

void DialogManager::ShowValleys(int32_t valleyMode, bool expert)
{
    // Kept because OnDarkened reads the mode later to decide about the music.
    mValleyMode = valleyMode;
    mExpertFlag = expert;
    RequestScreen(DialogKind::Valleys, new ValleysDlg(mApp, valleyMode, expert));
}

void DialogManager::ShowLoadLevel(int32_t levelIndex)
{
    mLevelIndex = levelIndex;
    RequestScreen(DialogKind::LevelBriefing, new LoadLevelDlg(mApp, levelIndex));
}

void DialogManager::ShowComics(const std::string& comicsName)
{
    RequestScreen(DialogKind::Comics, new ComicsDlg(mApp, comicsName));
}

void DialogManager::ReplayLevel()
{
    // A blast level is a screen of its own, so replaying it means requesting a new BlastDlg with
    // the same index.
    if (mCurrentScreen && mCurrentScreen->mName == "BlastMenu") {
        if (auto* blast = dynamic_cast<BlastDlg*>(mCurrentScreen)) {
            ShowBlast(blast->mLevelIndex);
            return;
        }
    }
    // mNextKind and mLevelIndex are not set here. They still hold what StartLevel left, so this
    // path relies on a level being the last screen requested.
    mPendingChange = DialogKind::Level;
    // Tells OnDarkened to close the running game before the level starts again.
    mReplayMarker = 2;
    StartFade();
}

void DialogManager::OnFadeFinished(const tween::TweenerParam& param)
{
    // Both fades report to this one listener, so the finished one is told apart by comparing its
    // parameters.
    if (param == mFadeIn)
        OnDarkened();
    else if (param == mFadeOut)
        mApp->mWidgetManager->mFadeAlpha = 0.0f;
}

void DialogManager::OnDarkened()
{
    WidgetManager* manager = mApp->mWidgetManager;
    manager->mFadeAlpha = 255.0f;
    if (NDialog* old = mCurrentScreen) {
        old->SetShown(false);
        old->Release();
        // Forgotten before KillDialog, so nothing called from there can still reach the old screen
        // through this field.
        mCurrentScreen = nullptr;
        mApp->KillDialog(old);
    }
    if (mReplayMarker == 0 && mPendingChange == DialogKind::Map)
        mLastPushed = nullptr;
    // Popups are spared, since ShowNextDialog carries the open ones over to the new screen.
    if (mLastPushed && !IsPopupKind(mLastPushedKind))
        mLastPushed->SetShown(false);
    manager->mFadeTweener.AddTween(mFadeOut);
    if (mReplayMarker == 2) {
        if (IGameApp* game = Game())
            game->CloseRunningGame(mPendingChange != DialogKind::Level);
        NPlayer::Instance()->StopMusic();
        mReplayMarker = 0;
    }
    // 1 to 7 are the screen kinds; 0 means that no screen was ever requested.
    const int32_t next = int32_t(mNextKind);
    if (next >= 1 && next <= 7)
        ShowNextDialog();
    // Runs after ShowNextDialog because the main menu's branch needs mCurrentScreen to be the new
    // menu already.
    switch (mPendingChange) {
    case DialogKind::MainMenu: {
        NPlayer* player = NPlayer::Instance();
        // Music that is already playing goes on without a break from one menu screen to the next.
        if (!player->IsMusicPlaying())
            player->PlayMenuMusic();
        if (IGameApp* game = Game())
            game->LoadProfile();
        if (auto* menu = dynamic_cast<MainMenuDlg*>(mCurrentScreen))
            menu->UpdateGreeting();
        break;
    }
    case DialogKind::Level:
        mLastPushed = nullptr;
        for (const char* name : {"MainMenu", "MapMenu"})
            if (Dialog* dialog = mApp->GetDialog(name))
                dialog->SetShown(false);
        if (IGameApp* game = Game())
            game->LoadProfile();
        break;
    case DialogKind::Map:
        if (IGameApp* game = Game())
            game->LoadProfile();
        break;
    case DialogKind::Valleys: {
        NPlayer* player = NPlayer::Instance();
        // Stopping first lets the check below start the menu music anew.
        if (mValleyMode == 1)
            player->StopMusic();
        if (!player->IsMusicPlaying())
            player->PlayMenuMusic();
        break;
    }
    default:
        break;
    }
    mPendingChange = DialogKind::None;
}

void DialogManager::ShowNextDialog()
{
    IGameApp* game = Game();
    if (game && game->HasCustomCursors())
        game->SetBusyCursor(false);
    // Collected before Push, which may empty the stack they are read from.
    const std::vector<Entry> popups = OpenPopups();
    if (mNextKind == DialogKind::Level) {
        NPlayer* player = NPlayer::Instance();
        player->StopMusic();
        player->StopBackgroundSound();
        player->StopAllSounds();
        // Drops the old entries and the screen pointers, so the stack already shows a running
        // level when the game starts it.
        Push(DialogKind::Level, nullptr);
        if (game)
            game->StartLevel(mLevelIndex);
        ReopenPopups(popups);
        return;
    }
    // Any kind but Level needs a dialog here, and there is no screen to fall back on.
    if (!mNextDialog) {
        mApp->ShowFatalError(std::string("Next dialog was not defined"));
        std::abort();
    }
    NDialog* screen = mNextDialog;
    screen->Prepare();
    Push(mNextKind, screen);
    screen->OnBecameCurrent();
    mApp->AddDialog(screen);
    mApp->mWidgetManager->SetFocusWidget(screen);
    mCurrentScreen = screen;
    // The application has the screen now. Left set, this field would make the next request or the
    // destructor delete a screen in use.
    mNextDialog = nullptr;
    ReopenPopups(popups);
}

std::vector<DialogManager::Entry> DialogManager::OpenPopups() const
{
    std::vector<Entry> popups;
    // Skips entries nulled by OnDialogDestroyed and popups that no longer have a widget manager.
    for (size_t i = 0; i < mDialogs.size(); ++i)
        if (IsPopupKind(mKinds[i]) && mDialogs[i] && mDialogs[i]->mManager)
            popups.emplace_back(mKinds[i], mDialogs[i]);
    return popups;
}

void DialogManager::ReopenPopups(const std::vector<Entry>& popups)
{
    NDialog* top = nullptr;
    for (const Entry& entry : popups) {
        // A popup deleted meanwhile (while the screen was prepared) is not brought back.
        if (!entry.second->mManager)
            continue;
        // No sound, as the popup was open before. Going through PushEntry also pauses a game that
        // has just come to lie beneath it.
        PushEntry(entry.first, entry.second, false);
        entry.second->RaiseInTree();
        top = entry.second;
    }
    // Without popups the focus stays where ShowNextDialog put it.
    if (top)
        mApp->mWidgetManager->SetFocusWidget(top);
}

// ----- the stack -----

void DialogManager::Clear()
{
    // Forgets the entries without deleting any dialog.
    mDialogs.clear();
    mKinds.clear();
    mLastPushedKind = DialogKind::None;
}

void DialogManager::Push(DialogKind kind, NDialog* dialog) { PushEntry(kind, dialog, true); }

void DialogManager::PushEntry(DialogKind kind, NDialog* dialog, bool withSound)
{
    mLastPushed = dialog;
    mLastPushedKind = kind;
    if (dialog)
        dialog->SetShown(true);
    // Read before the branches below, as Clear would lose it.
    const DialogKind topKind = mKinds.empty() ? DialogKind::None : mKinds.back();
    if (kind == DialogKind::Level) {
        Clear();
        mDialogs.push_back(nullptr);
        mKinds.push_back(DialogKind::Level);
        mLastPushed = mCurrentScreen = mNextDialog = nullptr;
        return;
    }
    IGameApp* game = Game();
    // Only the first entry over a game pauses it: with Level, Popup, MessagePopup on the stack,
    // the second popup finds Popup on top and leaves the pause alone.
    if (IsGameKind(topKind) && game)
        game->SetGamePaused(true);
    switch (kind) {
    case DialogKind::MainMenu:
        if (game)
            game->CloseRunningGame(true);
        Clear();
        break;
    case DialogKind::Map:
        mLastPushed = nullptr;
        if (game)
            game->CloseRunningGame(true);
        Clear();
        break;
    case DialogKind::Blast:
    case DialogKind::LevelBriefing:
    case DialogKind::Comics:
        Clear();
        break;
    case DialogKind::Popup:
    case DialogKind::MessagePopup:
        // A message popup over an ordinary popup leaves both visible. The last entry can be null
        // when its dialog was deleted.
        if (topKind == kind && !mDialogs.empty() && mDialogs.back())
            mDialogs.back()->SetShown(false);
        if (withSound)
            NPlayer::Instance()->PlaySound("SND_MENU_SCROLL");
        if (dialog)
            dialog->SetShown(true);
        break;
    default:
        if (dialog)
            dialog->SetShown(true);
        break;
    }
    mDialogs.push_back(dialog);
    mKinds.push_back(kind);
}

void DialogManager::Back()
{
    if (mDialogs.size() < 2) {
        TraceToFile("DialogManager::Back: there is no previous dialog");
        return;
    }
    NDialog* previous = mDialogs[mDialogs.size() - 2];
    const DialogKind previousKind = mKinds[mKinds.size() - 2];
    mDialogs.pop_back();
    mKinds.pop_back();
    if (previous && previousKind != DialogKind::Level)
        previous->SetShown(true);
    // Resumes only when the game itself is on top again. Closing the upper of two popups uncovers
    // a popup kind, so the game stays paused.
    if (IsGameKind(previousKind))
        if (IGameApp* game = Game())
            game->SetGamePaused(false);
    if (previous && previous->mName == "MainMenu")
        if (auto* menu = dynamic_cast<MainMenuDlg*>(previous))
            menu->UpdateGreeting();
}

// ----- popups -----

void DialogManager::ShowPopup(DialogKind kind, NDialog* popup)
{
    // The entry goes on the stack before the popup joins the application, and the focus comes
    // last, once it is there to take it.
    Push(kind, popup);
    mApp->AddDialog(popup);
    mApp->mWidgetManager->SetFocusWidget(popup);
}

void DialogManager::ShowExit() { ShowPopup(DialogKind::MessagePopup, new ExitDlg(mApp)); }

void DialogManager::ShowValleyTutorial() { ShowPopup(DialogKind::Popup, new ValleyTutorialDlg(mApp)); }

void DialogManager::ShowTutorial(const std::string& imageId, const std::string& textId)
{
    ShowPopup(DialogKind::Popup, new TutorialDlg(mApp, nullptr, imageId, textId));
}

void DialogManager::ShowYesNo(IDialogResult* result, const std::string& purpose, const std::string& textId)
{
    ShowPopup(DialogKind::MessagePopup, new YesNoDlg(mApp, result, purpose, textId));
}

void DialogManager::ShowItemInfo(Image* image, int32_t cel, const std::wstring& text)
{
    ShowPopup(DialogKind::Popup, new ItemInfoDlg(mApp, image, cel, text));
}

void DialogManager::ShowMessage(const std::string& textId, const std::wstring& insert)
{
    ShowPopup(DialogKind::MessagePopup, new MsgDlg(mApp, textId, insert));
}

void DialogManager::ShowGameMenu() { ShowPopup(DialogKind::Popup, new GameMenuDlg(mApp)); }

void DialogManager::ShowOptions() { ShowPopup(DialogKind::Popup, new OptionsDlg(mApp)); }

void DialogManager::ShowBlastBefore() { ShowPopup(DialogKind::Popup, new BlastBeforeDlg(mApp)); }

void DialogManager::ShowTimeOut() { ShowPopup(DialogKind::MessagePopup, new TimeOutDlg(mApp)); }

void DialogManager::ShowTimeOutMini(IDialogResult* result)
{
    ShowPopup(DialogKind::MessagePopup, new TimeOutMiniDlg(mApp, result));
}

void DialogManager::ShowStatistics(int32_t levelNumber)
{
    // Paused explicitly, because PushEntry does so only when the game is the top entry.
    if (IGameApp* game = Game())
        game->SetGamePaused(true);
    ShowPopup(DialogKind::Popup, new StatisticsDlg(mApp, levelNumber));
}

void DialogManager::ShowHighscores() { ShowPopup(DialogKind::Popup, new HighscoresDlg(mApp)); }

void DialogManager::ShowProfiles() { ShowPopup(DialogKind::Popup, new ProfilesDlg(mApp)); }

void DialogManager::ShowEnterName(IDialogResult* result, const std::string& purpose, const std::wstring& name)
{
    auto* dialog = new EnterNameDlg(mApp, result, purpose, name);
    ShowPopup(DialogKind::MessagePopup, dialog);
    // Has to follow ShowPopup, which gives the focus to the dialog as a whole; this moves it on to
    // the text field.
    mApp->mWidgetManager->SetFocusWidget(dialog->mEdit);
}

} // namespace Kit
