// The pause menu: its buttons and keys, and the typed code that turns the developer mode on.
#include "PlayerDialogsSupport.h"

#include "dialogs/GameMenuDlg.h"

#include "duzeze/appframework/app/TypedKeyBuffer.h"

#include <utility>

namespace {

using playertest::PlayerDialogs;

class GameMenuDlgTest : public PlayerDialogs
{
protected:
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
    Keys(second, {'7', 'Q', 'W', 'R', 'T', '4'});
    EXPECT_FALSE(game.developer);
    Keys(second, {'7'});
    EXPECT_TRUE(game.developer);
}

TEST_F(GameMenuDlgTest, KeypadDigitsAreOtherKeys)
{
    Kit::GameMenuDlg& menu = Show();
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
    Click(menu, "idExitBtn");
    EXPECT_EQ(Top()->mName, "ExitMenu");
    EXPECT_TRUE(menu.mVisible);
}

} // namespace
