// The screen and popup router: the fade to black and back around a screen change, the stack of
// popups over a screen or a level, the pauses it asks for, the menu music, replays, and the
// entries of dialogs that have left the application.
#include "FrontEndTestSupport.h"

#include "dialogs/BlastDlg.h"
#include "game/BlackWidget.h"
#include "dialogs/ExitDlg.h"
#include "dialogs/ItemInfoDlg.h"
#include "dialogs/LoadLevelDlg.h"
#include "dialogs/MapDlg.h"
#include "dialogs/StatisticsDlg.h"
#include "dialogs/MainMenuDlg.h"
#include "dialogs/TutorialDlg.h"
#include "dialogs/ValleysDlg.h"

namespace {

using frontendtest::FrontEnd;
using Kit::DialogKind;
using Calls = std::vector<std::string>;

// Drives the router by stepping its fade by hand instead of waiting for frames. A request for a
// screen only schedules it and starts the darkening; FinishFadeIn runs on to black, where the
// screens are exchanged, and FinishFades runs until the picture is clear again. Popups skip the
// fade and are on the stack as soon as they are asked for. What the router asks of the game is
// logged, and Take hands over the calls since the last Take, so a test empties the log before the
// step it wants to look at.
class DialogManagerTest : public FrontEnd
{
protected:
    // The main menu as the current screen, the fade over.
    Kit::NDialog* MainMenu()
    {
        router->ShowMainMenu(false);
        FinishFades();
        return router->GetCurrentScreen();
    }
    // Gives null when the top dialog is of another type or its entry has lost its dialog. The
    // stack must hold at least one entry, because the index is its size less one.
    template <class T>
    T* Top()
    {
        return dynamic_cast<T*>(router->GetStackDialog(router->GetStackSize() - 1));
    }
};

TEST_F(DialogManagerTest, ARequestRestartsTheFadeFromClearWithFadeInAlone)
{
    // A foreign tween and a half-dark picture are set up first, so the checks show that the
    // request drops whatever was running and starts from 0.
    tween::TweenerParam other(500.0f);
    float value = 0.0f;
    other.AddProperty(&value, 1.0f);
    Tree().mFadeTweener.AddTween(other);
    Tree().mFadeAlpha = 77.0f;
    router->ShowMainMenu(false);
    EXPECT_EQ(Tree().mFadeAlpha, 0.0f);
    EXPECT_EQ(Tree().mFadeTweener.GetTweenCount(), 1u);
    EXPECT_TRUE(Tree().mFadeTweener.HasTween(router->GetFadeIn()));
    EXPECT_EQ(router->GetFadeIn().name, "fade_in");
    EXPECT_EQ(router->GetFadeIn().duration, 250.0f);
}

TEST_F(DialogManagerTest, WhenBlackTheOldScreenGoesAndTheNewOneIsPreparedPushedAddedAndFocused)
{
    // Gives the change an old screen to remove.
    router->ShowBlast(10);
    FinishFades();
    Kit::NDialog* blast = router->GetCurrentScreen();
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->mName, "BlastMenu") << "prepared: built from its description";

    router->ShowMainMenu(false);
    // 100 ms of the fade's 250: under way, but not yet black.
    for (int i = 0; i < 10; ++i)
        Tree().mFadeTweener.Step(10);
    EXPECT_EQ(router->GetCurrentScreen(), blast) << "the old screen stays while the picture darkens";
    EXPECT_GT(Tree().mFadeAlpha, 0.0f);
    // Stops at full black, right after the exchange and before the picture clears.
    FinishFadeIn();
    EXPECT_EQ(Tree().mFadeAlpha, 255.0f);
    Kit::NDialog* menu = router->GetCurrentScreen();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->mName, "MainMenu");
    // The old dialog is still read here after leaving the screen, so deleted widgets must not be
    // flushed before this.
    EXPECT_FALSE(blast->mVisible);
    // An index of -1 means that the widget is no longer in the tree.
    EXPECT_EQ(TreeIndex(blast), -1);
    EXPECT_EQ(app.GetDialog("BlastMenu"), nullptr);
    EXPECT_EQ(app.GetDialog("MainMenu"), menu);
    EXPECT_EQ(Tree().mFocusWidget, menu);
    EXPECT_EQ(router->GetStackSize(), 1u);
    EXPECT_EQ(router->GetStackKind(0), DialogKind::MainMenu);
    FinishFades();
    EXPECT_EQ(Tree().mFadeAlpha, 0.0f);
}

TEST_F(DialogManagerTest, ASecondRequestDuringTheFadeReplacesTheScheduledScreen)
{
    // 120 ms of 250 pass, so the menu is still waiting when the second request comes and never
    // reaches the stack.
    router->ShowMainMenu(false);
    for (int i = 0; i < 12; ++i)
        Tree().mFadeTweener.Step(10);
    router->ShowBlast(3);
    EXPECT_EQ(Tree().mFadeAlpha, 0.0f);
    FinishFades();
    ASSERT_NE(router->GetCurrentScreen(), nullptr);
    EXPECT_EQ(router->GetCurrentScreen()->mName, "BlastMenu");
    EXPECT_EQ(app.GetDialog("MainMenu"), nullptr);

    // StartLevel during the fade back darkens again from clear.
    router->ShowMainMenu(false);
    // The exchange is done at this point; the two steps below go 20 ms into the fade back.
    FinishFadeIn();
    Tree().mFadeTweener.Step(10);
    Tree().mFadeTweener.Step(10);
    ASSERT_TRUE(Tree().mFadeTweener.HasTween(router->GetFadeOut()));
    router->StartLevel(4);
    EXPECT_EQ(Tree().mFadeAlpha, 0.0f);
    EXPECT_FALSE(Tree().mFadeTweener.HasTween(router->GetFadeOut()));
    EXPECT_TRUE(Tree().mFadeTweener.HasTween(router->GetFadeIn()));
}

TEST_F(DialogManagerTest, PopupsOverALevelPauseItUntilTheLastCloses)
{
    router->StartLevel(5);
    FinishFades();
    EXPECT_EQ(game.Take(), (Calls{"FadeOutMusic", "StartLevel 5", "LoadProfile"})) << "the menu music fades out first";
    router->ShowExit();
    // Kept now, since the message opened next takes its place at the top.
    auto* exit = Top<Kit::ExitDlg>();
    router->ShowMessage("MESSAGE_DEFAULT");
    // One call for two popups: the first pauses the level and the second finds it paused.
    EXPECT_EQ(game.Take(), Calls{"SetGamePaused true"});
    Click(*Top<Kit::NDialog>(), "idOkBtn");
    EXPECT_TRUE(game.Take().empty()) << "still under the exit question";
    Click(*exit, "idNoBtn");
    EXPECT_EQ(game.Take(), Calls{"SetGamePaused false"});
    EXPECT_EQ(router->GetStackSize(), 1u);
}

TEST_F(DialogManagerTest, APopupHidesTheOneBelowOnlyWhenOfTheSameKind)
{
    MainMenu();
    // The item information and the tutorial share the kind Popup, while the exit question is a
    // MessagePopup; that difference decides which one hides the other.
    router->ShowItemInfo(nullptr, 0, L"");
    auto* info = Top<Kit::ItemInfoDlg>();
    router->ShowTutorial("IMAGE_LOGO", "");
    auto* tutorial = Top<Kit::TutorialDlg>();
    EXPECT_FALSE(info->mVisible) << "8 over 8";
    EXPECT_TRUE(tutorial->mVisible);
    Click(*tutorial, "idContinueBtn");
    EXPECT_TRUE(info->mVisible) << "shown again by Back";
    router->ShowExit();
    EXPECT_TRUE(info->mVisible) << "9 over 8";
    // The item information, the tutorial and the exit question make three. Showing the first again
    // after Back adds none.
    EXPECT_EQ(Count("SND_MENU_SCROLL"), 3) << "once per popup, never for the screen";
}

TEST_F(DialogManagerTest, BackAtTheMainMenuASongThatPlaysGoesOnElseTheMenuSongStarts)
{
    MainMenu();
    EXPECT_EQ(music->started, std::vector<Kit::SongId>{0});
    EXPECT_EQ(Kit::NPlayer::Instance()->mCurrentSong, 0);

    Kit::NPlayer* player = Kit::NPlayer::Instance();
    // Another song is now playing, and the cleared list will show just what the menu itself
    // starts.
    player->SwitchMusic(3);
    music->started.clear();
    router->ShowMainMenu(false);
    FinishFades();
    EXPECT_TRUE(music->started.empty());
    EXPECT_EQ(player->mCurrentSong, 3);

    // The song has run out, though the player still holds 3 as its current song. The menu
    // therefore has to go by what is really playing.
    music->playing.clear();
    router->ShowMainMenu(false);
    FinishFades();
    EXPECT_EQ(music->started, std::vector<Kit::SongId>{0});
}

TEST_F(DialogManagerTest, ReplayBuildsANewBlastScreenOrRestartsTheLevelKeepingItsData)
{
    router->ShowBlast(7);
    FinishFades();
    Kit::NDialog* first = router->GetCurrentScreen();
    router->ReplayLevel();
    FinishFades();
    auto* second = dynamic_cast<Kit::BlastDlg*>(router->GetCurrentScreen());
    ASSERT_NE(second, nullptr);
    // The cast brings both pointers to the same type for the comparison.
    EXPECT_NE(static_cast<Kit::NDialog*>(second), first);
    EXPECT_EQ(second->mLevelIndex, 7);

    router->StartLevel(12);
    FinishFades();
    game.Take();
    router->ReplayLevel();
    FinishFades();
    const Calls calls = game.Take();
    // Guards the index below, which would be out of range on an empty list.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "CloseRunningGame false") << "the replay keeps the level data";
    // Searched for rather than expected at a fixed place, because other calls may come between the
    // closing and the start.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "StartLevel 12"), calls.end());
}

TEST_F(DialogManagerTest, APopupKilledWithoutBackLeavesAnEntryThatIsNeitherHiddenNorShown)
{
    MainMenu();
    router->ShowItemInfo(nullptr, 0, L"");
    Kit::NDialog* info = Top<Kit::NDialog>();
    app.KillDialog(info); // closed without Back
    // Really deletes the dialog, so an entry that still held its pointer would now be dangling.
    app.FlushDeletedWidgets();
    // The entry stays and keeps its kind; just its dialog reads as null.
    EXPECT_EQ(router->GetStackSize(), 2u);
    EXPECT_EQ(router->GetStackDialog(1), nullptr);
    EXPECT_EQ(router->GetStackKind(1), DialogKind::Popup);
    // The dead entry has the same kind as the tutorial, so the router would hide it here and show
    // it again on Back; both steps must pass over the null. The stack goes from 2 to 3 and back to
    // 2.
    router->ShowTutorial("IMAGE_LOGO", "");
    Click(*Top<Kit::NDialog>(), "idContinueBtn");
    app.FlushDeletedWidgets();
    EXPECT_EQ(router->GetStackSize(), 2u);
}

TEST_F(DialogManagerTest, APopupOpenDuringAScreenChangeComesBackOverTheNewScreen)
{
    MainMenu();
    router->ShowExit();
    auto* exit = Top<Kit::ExitDlg>();
    router->ShowBlast(10);
    // Drops what the request itself caused, leaving the calls made at the exchange.
    game.Take();
    const int scrolls = Count("SND_MENU_SCROLL");
    FinishFades();
    Kit::NDialog* blast = router->GetCurrentScreen();
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->mName, "BlastMenu");
    ASSERT_EQ(router->GetStackSize(), 2u);
    // The very same dialog is put back above the new screen, not a new one built in its place.
    EXPECT_EQ(router->GetStackDialog(1), exit);
    EXPECT_EQ(router->GetStackKind(1), DialogKind::MessagePopup);
    // The blast screen stops the music while it is prepared; then the game below the popup pauses.
    EXPECT_EQ(game.Take(), (Calls{"FadeOutMusic", "SetGamePaused true"})) << "the blast game below pauses";
    // Coming back is not an opening, so the popup sound is not played again.
    EXPECT_EQ(Count("SND_MENU_SCROLL"), scrolls);
    EXPECT_GT(TreeIndex(exit), TreeIndex(blast));
    // The screen's controls are separate widgets in the tree, so being above the screen alone
    // would leave the popup under its buttons.
    for (const auto& control : blast->GetControls())
        EXPECT_GT(TreeIndex(exit), TreeIndex(control->GetControlWidget()));
    // The backdrop has to lie directly beneath its popup, with no other widget between them.
    EXPECT_EQ(TreeIndex(exit->GetBackdrop()) + 1, TreeIndex(exit));
    EXPECT_EQ(Tree().mFocusWidget, exit);
    Click(*exit, "idNoBtn");
    EXPECT_EQ(game.Take(), Calls{"SetGamePaused false"});
    EXPECT_EQ(router->GetStackSize(), 1u);
}

// The single entry is the screen itself, and Back must not take it away, or no current screen
// would be left.
TEST_F(DialogManagerTest, BackWithOneEntryOnlyTraces)
{
    Kit::NDialog* menu = MainMenu();
    router->Back();
    EXPECT_EQ(router->GetStackSize(), 1u);
    EXPECT_EQ(router->GetCurrentScreen(), menu);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DialogManagerTest, TheMapStopsTheMusicBeforeTheFadeAndReloadsTheProfile)
{
    // Loaded by hand before the map is prepared; a group that fails ends the test with its name.
    for (const char* group : {"MAIN_MENU", "MAP_MENU", "INGAME_INTERFACE", "LEVELS_SHARED"})
        ASSERT_TRUE(app.mResourceManager->LoadResources(group)) << group;
    MainMenu();
    ASSERT_TRUE(Kit::NPlayer::Instance()->mMenu);
    game.Take();
    router->ShowMap(true);
    EXPECT_FALSE(Kit::NPlayer::Instance()->mMenu) << "the music stops at once";
    EXPECT_TRUE(music->playing.empty());
    EXPECT_EQ(router->mNextKind, DialogKind::Map);
    ASSERT_NE(dynamic_cast<Kit::MapDlg*>(router->mNextDialog), nullptr);
    // The dialog's name can be asked for before it is built, whereas mName is checked once the
    // fade has prepared it.
    EXPECT_EQ(router->mNextDialog->GetDialogName(), "MapMenu");
    FinishFades();
    EXPECT_EQ(router->GetCurrentScreen()->mName, "MapMenu");
    EXPECT_EQ(router->GetStackKind(0), DialogKind::Map);
    const Calls calls = game.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "LoadProfile"), calls.end());
    EXPECT_TRUE(Kit::NPlayer::Instance()->mMenu) << "the map starts the menu song again";

    // Without the stop the song goes on.
    music->started.clear();
    // The menu song started by the map is still playing, so the new map finds it and starts
    // nothing.
    router->ShowMap(false);
    EXPECT_TRUE(Kit::NPlayer::Instance()->mMenu);
    FinishFades();
    EXPECT_TRUE(music->started.empty());

    // The valleys screen is the next screen (its own tests bring it in, on their tiny valley).
    router->ShowValleys(1, true);
    // The fade is left unfinished, so these checks see the scheduled dialog before it is built.
    // The mode and the expert flag are held twice, in the dialog and in the router.
    EXPECT_EQ(router->mNextKind, DialogKind::Valleys);
    auto* valleys = dynamic_cast<Kit::ValleysDlg*>(router->mNextDialog);
    ASSERT_NE(valleys, nullptr);
    EXPECT_EQ(valleys->GetDialogName(), "ValleysMenu");
    EXPECT_EQ(valleys->mMode, 1);
    EXPECT_TRUE(valleys->mExpert);
    EXPECT_EQ(router->mValleyMode, 1);
    EXPECT_TRUE(router->mExpertFlag);
}

TEST_F(DialogManagerTest, TheBriefingKeepsItsLevelAndTheStatisticsPauseFirst)
{
    router->ShowLoadLevel(7);
    EXPECT_EQ(router->mLevelIndex, 7);
    EXPECT_EQ(router->mNextKind, DialogKind::LevelBriefing);
    auto* briefing = dynamic_cast<Kit::LoadLevelDlg*>(router->mNextDialog);
    ASSERT_NE(briefing, nullptr);
    EXPECT_EQ(briefing->mLevelNumber, 7);

    // Replaces the briefing, which was still waiting for its fade.
    router->StartLevel(3);
    FinishFades();
    game.Take();
    const int scrolls = Count("SND_MENU_SCROLL");
    router->ShowStatistics(3);
    const Calls calls = game.Take();
    ASSERT_FALSE(calls.empty());
    // The pause must be the first call, ahead of anything the statistics ask for while they are
    // built.
    EXPECT_EQ(calls.front(), "SetGamePaused true");
    EXPECT_EQ(router->GetStackKind(router->GetStackSize() - 1), DialogKind::Popup);
    auto* statistics = Top<Kit::StatisticsDlg>();
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(statistics->mLevelNumber, 3);
    EXPECT_EQ(statistics->GetDialogName(), "StatisticsMenu");
    EXPECT_FALSE(statistics->mMouseVisible) << "a description without \"movable\": presses land on the backdrop";
    EXPECT_EQ(Count("SND_MENU_SCROLL"), scrolls + 1);
    EXPECT_NE(app.GetDialog("StatisticsMenu"), nullptr);
}

} // namespace
