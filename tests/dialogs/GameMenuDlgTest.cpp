// The pause menu: its buttons and keys, and the typed code that turns the developer mode on.
#include "PlayerDialogsSupport.h"

#include "dialogs/GameMenuDlg.h"

#include "duzeze/appframework/app/TypedKeyBuffer.h"
#include "platform/sys/Clock.h"

#include <utility>

namespace {

using playertest::PlayerDialogs;

// Opens the pause menu over the current screen, sends it keys and clicks, and judges each way out
// by its traces: the calls recorded by the game application, the sound log, the router's stack and
// its pending screen change. Reading either record also empties it, so the tests read once before
// an action to drop older entries and once after it. The table test at the end repeats this for
// chains of presses through the popups, over a blast game and over a level.
class GameMenuDlgTest : public PlayerDialogs
{
protected:
    // The key history is global and outlives both menu and test: keys left in it could complete or
    // disturb the code in the next test.
    GameMenuDlgTest() { Kit::gTypedKeyBuffer.Clear(); }
    ~GameMenuDlgTest() override { Kit::gTypedKeyBuffer.Clear(); }

    Kit::GameMenuDlg& Show()
    {
        router->ShowGameMenu();
        return dynamic_cast<Kit::GameMenuDlg&>(*Top());
    }
    // Whether every sound was stopped since the last question.
    bool SoundsStopped()
    {
        // Swapping in an empty log makes each stop count once; a call just before a click discards
        // the stops that came with opening the menu.
        const std::vector<std::string> log = std::exchange(soundManager->log, {});
        return std::find(log.begin(), log.end(), "StopAllSounds") != log.end();
    }
    static void Keys(Kit::NDialog& dialog, const std::vector<int>& keys)
    {
        for (int key : keys)
            dialog.OnKeyDown(key);
    }
};

TEST_F(GameMenuDlgTest, TheCodeTypedOverTwoOpeningsTurnsTheDeveloperModeOn)
{
    Kit::GameMenuDlg& first = Show();
    // Half of the six keys Q W R T 4 7 go to the first menu. Closing it must not clear the
    // history, or the second menu could not complete the code.
    Keys(first, {'Q', 'W', 'R'});
    Click(first, "idContinueBtn");
    EXPECT_FALSE(game.developer);
    Kit::GameMenuDlg& second = Show();
    Keys(second, {'T', '4'});
    EXPECT_FALSE(game.developer);
    EXPECT_EQ(Count("SND_VALLEY_HACK_STONES"), 0);
    Keys(second, {'7'});
    EXPECT_TRUE(game.developer);
    EXPECT_EQ(Count("SND_VALLEY_HACK_STONES"), 1);
    EXPECT_EQ(Kit::gTypedKeyBuffer.Count(), 0); // the match empties the history

    // A key after a match needs the whole code again.
    game.developer = false;
    // The 7 in front is a stray key and does no harm: the last six keys decide. After 7QWRT4 they
    // are not the code, and one more 7 makes them QWRT47.
    Keys(second, {'7', 'Q', 'W', 'R', 'T', '4'});
    EXPECT_FALSE(game.developer);
    Keys(second, {'7'});
    EXPECT_TRUE(game.developer);
}

TEST_F(GameMenuDlgTest, KeypadDigitsAreOtherKeys)
{
    Kit::GameMenuDlg& menu = Show();
    // 0x64 and 0x67 are the key codes of 4 and 7 on the keypad; the digits of the main row have
    // the codes '4' and '7'.
    Keys(menu, {'Q', 'W', 'R', 'T', 0x64, 0x67});
    EXPECT_FALSE(game.developer);
}

TEST_F(GameMenuDlgTest, EnterDoesNothingAndEscapeContinues)
{
    Kit::GameMenuDlg& menu = Show();
    EXPECT_EQ(game.Take(), std::vector<std::string>{"SetGamePaused true"});
    menu.OnKeyDown(13);
    EXPECT_TRUE(IsOpen(&menu));
    menu.OnKeyDown(27);
    EXPECT_FALSE(IsOpen(&menu));
    EXPECT_EQ(game.Take(), std::vector<std::string>{"SetGamePaused false"});
    EXPECT_EQ(router->GetStackSize(), 1u);
}

TEST_F(GameMenuDlgTest, ReplayGoesBackThenReplaysTheScreen)
{
    Kit::NDialog* blast = router->GetCurrentScreen();
    Kit::GameMenuDlg& menu = Show();
    game.Take();
    SoundsStopped();
    Click(menu, "idReplayBtn");
    EXPECT_FALSE(IsOpen(&menu));
    EXPECT_TRUE(SoundsStopped());
    EXPECT_EQ(game.Take(), std::vector<std::string>{"SetGamePaused false"});
    EXPECT_EQ(router->mPendingChange, Kit::DialogKind::Blast); // a new blast screen for the level
    EXPECT_NE(router->mNextDialog, blast);
}

TEST_F(GameMenuDlgTest, BackToTheMapClosesWithoutGoingBack)
{
    Kit::GameMenuDlg& menu = Show();
    SoundsStopped();
    Click(menu, "idBackToMapBtn");
    EXPECT_FALSE(IsOpen(&menu));
    EXPECT_TRUE(SoundsStopped());
    // The closed menu still has its entry above the screen. Continue goes back through the router
    // and leaves one.
    EXPECT_EQ(router->GetStackSize(), 2u) << "no Back";
}

TEST_F(GameMenuDlgTest, SettingsAndExitOpenOverTheMenu)
{
    Kit::GameMenuDlg& menu = Show();
    Click(menu, "idSettingsBtn");
    EXPECT_EQ(Top()->mName, "OptionsDlg");
    EXPECT_FALSE(menu.mVisible);
    EXPECT_TRUE(IsOpen(&menu));
    Click(*Top(), "idCancel");
    EXPECT_EQ(Top(), &menu);
    // Unlike the settings, which hide the menu until they close, the quit question leaves it
    // visible underneath.
    Click(menu, "idExitBtn");
    EXPECT_EQ(Top()->mName, "ExitMenu");
    EXPECT_TRUE(menu.mVisible);
}

// Where each control of the menu, and of the popups it opens, leaves the player: over a blast game
// and over a running level.
TEST_F(GameMenuDlgTest, EachControlLeadsToItsPlace)
{
    plat::ManualClock clock(1000000); // the quit question's wait
    plat::SetClock(&clock);
    struct Case
    {
        bool overLevel; // a running level below the menu, else a blast game
        // Made in order, each on the dialog that is on top at that moment.
        std::vector<std::string> presses;
        std::string where;
        // The song is set to 0 before the menu opens, so -1 afterwards means it was stopped.
        bool musicStopped;
        bool resumed;
    };
    // With "idSettingsBtn", "Escape" the click opens OptionsDlg and Escape closes it: the player
    // is back in GameMenu and the game stays paused. The quit case has to be last, because Where()
    // tests for the shutdown first and would answer "quit" for any case after it.
    const Case cases[] = {
        {false, {"idContinueBtn"}, "BlastMenu", false, true},
        {true, {"idContinueBtn"}, "level", false, true},
        {false, {"Escape"}, "BlastMenu", false, true},
        {false, {"Enter"}, "GameMenu", false, false},
        {false, {"idReplayBtn"}, "to BlastMenu", false, true},
        {true, {"idReplayBtn"}, "replay level 7", false, true},
        {false, {"idBackToMapBtn"}, "to MapMenu", true, false},
        {true, {"idBackToMapBtn"}, "to MapMenu", true, false},
        {false, {"idSettingsBtn"}, "OptionsDlg", false, false},
        {false, {"idSettingsBtn", "idOk"}, "GameMenu", false, false},
        {false, {"idSettingsBtn", "Escape"}, "GameMenu", false, false},
        {false, {"idSettingsBtn", "Enter"}, "GameMenu", false, false},
        {false, {"idSettingsBtn", "idCancel"}, "GameMenu", false, false},
        {false, {"idExitBtn"}, "ExitMenu", false, false},
        {false, {"idExitBtn", "idNoBtn"}, "GameMenu", false, false},
        {false, {"idExitBtn", "Escape"}, "GameMenu", false, false},
        {false, {"idExitBtn", "Enter"}, "ExitMenu", false, false},
        {true, {"idExitBtn", "idYesBtn"}, "quit", false, false},
    };
    for (const Case& c : cases) {
        std::string trace = c.overLevel ? "over a level:" : "over a blast game:";
        for (const std::string& press : c.presses)
            trace += " " + press;
        SCOPED_TRACE(trace);
        if (c.overLevel)
            router->StartLevel(7);
        else
            router->ShowBlast(1);
        // The screen change has to be over first: while one is pending, Where() names the coming
        // screen and not the dialog on top.
        FinishFades();
        Kit::NPlayer::Instance()->mCurrentSong = 0;
        Show();
        // Drops what opening the screen and the menu recorded, so that only the presses are
        // judged.
        game.Take();
        for (const std::string& press : c.presses)
            Press(*Top(), press);
        EXPECT_EQ(Where(), c.where);
        if (router->mPendingChange == Kit::DialogKind::None && Top()) {
            EXPECT_TRUE(Top()->mVisible) << "the dialog on top is shown";
        }
        EXPECT_EQ(Kit::NPlayer::Instance()->mCurrentSong == -1, c.musicStopped);
        // Kept in a variable because a second Take() would find the record empty.
        const std::vector<std::string> calls = game.Take();
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "SetGamePaused false") != calls.end(), c.resumed);
        // The next case starts from a new screen with no popup left over.
        if (router->mPendingChange != Kit::DialogKind::None)
            CancelNextScreen();
        for (const char* name : {"ExitMenu", "OptionsDlg", "GameMenu"})
            if (Kit::Dialog* left = app.GetDialog(name))
                app.KillDialog(left);
        // Killed dialogs leave their widgets for a later deletion; flushing here keeps them out of
        // the next case.
        app.FlushDeletedWidgets();
    }
    // The clock is a local of this test, so the platform must let go of it before it is destroyed.
    plat::SetClock(nullptr);
}

} // namespace
