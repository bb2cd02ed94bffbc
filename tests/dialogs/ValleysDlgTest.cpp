// The valleys screen: its two modes, its buttons, its keys, its release, and the router's row
// that brings it.
#include "ValleyTestSupport.h"

#include "dialogs/MapDlg.h"
#include "tavro/NButton.h"

namespace {

using valleytest::ValleyFixture;
using testing_content::ContentRoot;

// Has the same name as the class under test, which is therefore written Kit::ValleysDlg
// throughout. The tests call the screen's own handlers directly; only the last one lets the router
// bring the screen in through its fades.
class ValleysDlg : public ValleyFixture
{
protected:
    ValleysDlg() { profiles->mProfile.valleyFlag = 1; }

    // A button pointer that is null counts as not shown.
    bool NextShown() const { return screen->mNext && screen->mNext->mVisible; }
    bool BackShown() const { return screen->mBack && screen->mBack->mVisible; }
    void Click(const std::string& id)
    {
        // The cast to a reference throws if the control is no button. The handler is called
        // directly, so a hidden button can be clicked too.
        screen->OnButtonClicked(&dynamic_cast<Kit::ButtonWidget&>(*screen->FindControl(id)));
    }
};

TEST_F(ValleysDlg, FromTheMapOnlyBackShowsAndNoRevealPlays)
{
    // There is something to reveal here: level 1 is an expert result with a replacement, and the
    // summary still says 0. Only the browsing mode keeps the reveal from playing.
    Unlock(1, "house_a", "house_a_new");
    Finish(1, {1});
    Stored(0);
    Kit::NValleyField& field = Open(Kit::ValleyBrowsing);
    EXPECT_TRUE(BackShown());
    EXPECT_FALSE(NextShown());
    EXPECT_FALSE(field.newLevels);
    // Just the signal that shows the screen is queued, none of the reveal's.
    EXPECT_EQ(field.signals->signalNames, std::vector<std::string>{"show_dlg"});
    EXPECT_TRUE(field.newItems.empty());
    EXPECT_EQ(field.statueEffect, nullptr);
    EXPECT_EQ(screen->FindControl("idValleyField").Get(), static_cast<Kit::NControl*>(&field));
    // The field is the first control in the list, so the buttons lie over it.
    EXPECT_EQ(screen->GetControls().front().Get(), static_cast<Kit::NControl*>(&field)) << "below the buttons";
    // One second of frames, in which a wrongly queued signal would have had time to bring Next up.
    Frames(field, 100);
    EXPECT_FALSE(NextShown());
    field.OnMouseDown(100, 100, 0, 1);
    EXPECT_FALSE(NextShown()) << "a click skips nothing when browsing";
}

TEST_F(ValleysDlg, AfterALevelOnlyNextShowsHiddenDuringTheRevealAndBackAtItsEnd)
{
    // The same lag between records and summary as above, now in the mode that plays the reveal.
    Unlock(1, "house_a", "house_a_new");
    Finish(1);
    Stored(0);
    Kit::NValleyField& field = Open(Kit::ValleyAfterLevel);
    EXPECT_FALSE(BackShown());
    EXPECT_TRUE(NextShown());
    // Stops in the middle of the reveal: Next has been hidden and the closing signal is still
    // waiting.
    RunUntilFired(field, "hide_btn");
    EXPECT_FALSE(NextShown());
    // Showing and hiding the screen leaves both buttons as the mode and the reveal set them.
    screen->SetShown(false);
    // The field follows the screen's visibility, while the buttons must not simply be switched on
    // again with it.
    EXPECT_FALSE(field.mVisible);
    screen->SetShown(true);
    EXPECT_TRUE(field.mVisible);
    EXPECT_FALSE(NextShown());
    EXPECT_FALSE(BackShown());
    RunUntilFired(field, "complete");
    EXPECT_TRUE(NextShown());
    EXPECT_FALSE(BackShown());
}

TEST_F(ValleysDlg, PrepareStartsTheBackgroundLoopAndTheMenuSongOnlyWhenNoMusicWasStarted)
{
    // The fixture has reset the player, so no song and no loop run when the first screen is
    // prepared.
    Kit::NPlayer* player = Kit::NPlayer::Instance();
    Open(Kit::ValleyBrowsing);
    EXPECT_EQ(player->mBackgroundName, "SND_FON");
    EXPECT_TRUE(player->mMenu);
    EXPECT_EQ(music->started, std::vector<Kit::SongId>{Kit::SongId(0)});

    music->started.clear();
    // A second screen prepared after the first was released. The player remembers its song across
    // screens, so nothing is started.
    auto* second = new Kit::ValleysDlg(app.get(), Kit::ValleyBrowsing, false);
    screen->Release();
    second->Prepare();
    EXPECT_TRUE(music->started.empty()) << "the song already started goes on";
    second->Release();
    // Was not given to the application, so the test deletes it.
    delete second;
}

TEST_F(ValleysDlg, EscapeAndEnterDoNothingAndBothButtonsLeaveForTheMapWithTheMusicOn)
{
    // Both buttons are tried in browsing mode. Next is hidden there, but Click reaches its handler
    // all the same.
    for (const char* id : {"idNext", "idBack"}) {
        Open(Kit::ValleyBrowsing);
        const int32_t song = Kit::NPlayer::Instance()->mCurrentSong;
        // Escape and Enter. Neither may schedule a screen or a change.
        for (int32_t key : {27, 13})
            screen->OnKeyDown(key);
        EXPECT_EQ(router->mNextDialog, nullptr);
        EXPECT_EQ(router->mPendingChange, Kit::DialogKind::None);
        // The loop must be running before the click, or its end below would prove nothing.
        ASSERT_FALSE(Kit::NPlayer::Instance()->mBackgroundName.empty());
        Click(id);
        EXPECT_TRUE(Kit::NPlayer::Instance()->mBackgroundName.empty()) << id;
        EXPECT_EQ(router->mNextKind, Kit::DialogKind::Map) << id;
        EXPECT_NE(dynamic_cast<Kit::MapDlg*>(router->mNextDialog), nullptr);
        EXPECT_TRUE(Kit::NPlayer::Instance()->mMenu) << "the music is not faded out";
        EXPECT_EQ(Kit::NPlayer::Instance()->mCurrentSong, song);
        const auto calls = game->Take();
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "FadeOutMusic"), calls.end());
        // The map was only scheduled and not shown, so it is deleted by hand and the router's
        // schedule is cleared for the next round.
        delete router->mNextDialog;
        router->mNextDialog = nullptr;
        router->mNextKind = router->mPendingChange = Kit::DialogKind::None;
        // Drops the fade the click has started. Stepping it later would carry on a change whose
        // dialog is already deleted.
        app->mWidgetManager->mFadeTweener.RemoveAllTweens();
        screen->SetShown(false);
        screen->Release();
        // Hidden, released, killed and flushed in this order, so the next round's Open starts
        // without an old screen in the application.
        app->KillDialog(screen);
        app->FlushDeletedWidgets();
        screen = nullptr;
    }
}

TEST_F(ValleysDlg, ReleaseClearsTheBoardAndDropsEveryControl)
{
    Kit::NValleyField& field = Open(Kit::ValleyAfterLevel);
    (void)field;
    Kit::WidgetManager& tree = *app->mWidgetManager;
    // Counted while the screen is up: the field, Next and Back are the three children that must be
    // gone after Release.
    const size_t before = tree.mChildren.size();
    screen->SetShown(false);
    screen->Release();
    EXPECT_EQ(screen->mField, nullptr);
    EXPECT_TRUE(screen->GetControls().empty());
    EXPECT_FALSE(screen->FindControl("idNext"));
    EXPECT_EQ(tree.mChildren.size(), before - 3) << "the field and both buttons left the tree";
    EXPECT_EQ(gCurrentBoard, nullptr);
    // A second Release must find everything already null or empty and change nothing.
    screen->Release(); // again: nothing left to release
}

TEST_F(ValleysDlg, ADescriptionWithoutItsButtonsCannotBeBuilt)
{
    // The old manager goes first. Assigning directly would build the new one while the old one
    // still exists.
    descriptions.reset();
    // Describes the dialog with idBack only. The constructor also needs idNext.
    ContentRoot::Write("nobuttons.xml", "<root><dialogs><dialog id=\"ValleysMenu\"><rect x=\"0\" y=\"0\" w=\"1024\" "
                                        "h=\"768\"/><controls><control id=\"idBack\" type=\"button\"><rect x=\"0\" "
                                        "y=\"0\" w=\"10\" h=\"10\"/></control></controls></dialog></dialogs></root>");
    descriptions = std::make_unique<Kit::XmlDialogManager>(app.get(), "nobuttons.xml");
    EXPECT_THROW(Kit::ValleysDlg(app.get(), 0, false), yasper::NullPointerException);
}

// The router's row: kind 5, pushed over what is there, the music switched on the change.
TEST_F(ValleysDlg, TheRouterPushesTheValleysScreenOverTheStackAndSwitchesTheMusic)
{
    // Runs the fades to their end in steps of 10, at most 200 of them, so a fade that does not
    // finish fails the checks below and does not hang the test.
    auto fade = [this] {
        for (int i = 0; i < 200 && app->mWidgetManager->mFadeTweener.GetTweenCount() > 0; ++i)
            app->mWidgetManager->mFadeTweener.Step(10);
    };
    // Whatever is on the stack stays below the valleys screen.
    router->Push(Kit::DialogKind::Map, nullptr);
    // Music has to be playing first, or there would be nothing for the change to stop or to keep.
    Kit::NPlayer::Instance()->PlayMenuMusic();
    ASSERT_EQ(router->GetStackSize(), 1u);

    // This only schedules: the new dialog waits in mNextDialog with its mode and flag, and becomes
    // the current screen during the fades below.
    router->ShowValleys(Kit::ValleyAfterLevel, true);
    EXPECT_EQ(router->mNextKind, Kit::DialogKind::Valleys);
    auto* next = dynamic_cast<Kit::ValleysDlg*>(router->mNextDialog);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->mMode, 1);
    EXPECT_TRUE(next->mExpert);
    EXPECT_EQ(router->mValleyMode, 1);
    EXPECT_TRUE(router->mExpertFlag);
    // Forgets what was recorded so far, so that only the sounds and calls of the change itself are
    // counted.
    music->started.clear();
    game->Take();
    fade();
    ASSERT_EQ(router->GetCurrentScreen(), next);
    ASSERT_NE(next->mField, nullptr);
    EXPECT_TRUE(next->mField->newLevels);
    EXPECT_TRUE(next->mField->expert);
    EXPECT_EQ(router->GetStackSize(), 2u) << "pushed without clearing";
    EXPECT_EQ(router->GetStackKind(1), Kit::DialogKind::Valleys);
    const auto calls = game->Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "FadeOutMusic"), calls.end()) << "mode 1 stops the music";
    EXPECT_EQ(music->started, std::vector<Kit::SongId>{Kit::SongId(0)}) << "and the menu song starts again";

    // Browsing keeps the music that plays.
    router->ShowValleys(Kit::ValleyBrowsing, false);
    music->started.clear();
    game->Take();
    fade();
    // Checked before the pointer is used below: the second valleys screen has to be the current
    // one by now.
    ASSERT_NE(dynamic_cast<Kit::ValleysDlg*>(router->GetCurrentScreen()), nullptr);
    const auto browsing = game->Take();
    EXPECT_EQ(std::find(browsing.begin(), browsing.end(), "FadeOutMusic"), browsing.end());
    EXPECT_TRUE(music->started.empty());
    // The global follows the newest screen's field. The cast gives both sides the same pointer
    // type to compare.
    EXPECT_EQ(gCurrentBoard, static_cast<Kit::LevelBoard*>(
                                 dynamic_cast<Kit::ValleysDlg*>(router->GetCurrentScreen())->mField));
}

} // namespace
