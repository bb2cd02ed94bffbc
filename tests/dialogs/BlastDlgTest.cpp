// The blast screen and the introduction popup: their keys, buttons, sounds and task text.
#include "FrontEndTestSupport.h"

#include "dialogs/BlastDlg.h"
#include "game/blast/BlastField.h"

#include "tavro/NText.h"

namespace {

using frontendtest::FrontEnd;
using Calls = std::vector<std::string>;

// Drives the blast screen and its introduction popup through the router, then reads the outcome
// from the router, the music player, the profile and the field. Blast opens a level and finishes
// the fades before it fetches the current screen; it gives null if that screen is of another type,
// so the tests assert the pointer first. Top and IsOpen look at the two places a dialog is held:
// the router's stack and the application's list by name.
class BlastDlg : public FrontEnd
{
protected:
    Kit::BlastDlg* Blast(int32_t level)
    {
        router->ShowBlast(level);
        FinishFades();
        return dynamic_cast<Kit::BlastDlg*>(router->GetCurrentScreen());
    }
    // Needs a dialog on the stack: with two, the top has index 1.
    Kit::NDialog* Top() { return router->GetStackDialog(router->GetStackSize() - 1); }
    // Compares the pointer as well as the name, so another dialog under the same name does not
    // count as open. It reads the dialog's name, so the object must still exist.
    bool IsOpen(Kit::NDialog* dialog) { return app.GetDialog(dialog->mName) == dialog; }
};

TEST_F(BlastDlg, EnterEscapeAndTheButtonEachDismissTheIntroduction)
{
    for (int way = 0; way < 3; ++way) {
        router->ShowMainMenu(false); // stands for the briefing below the popup
        FinishFades();
        // Kept to show later that closing the popup uncovers this same screen and not a new one.
        Kit::NDialog* below = router->GetCurrentScreen();
        router->ShowBlastBefore();
        Kit::NDialog* intro = Top();
        ASSERT_EQ(intro->mName, "BlastBeforeMenu");
        EXPECT_TRUE(router->mIntroductionOpen);
        // 13 is the Enter key and 27 is Escape; the third round clicks the button instead.
        if (way == 0) intro->OnKeyDown(13);
        if (way == 1) intro->OnKeyDown(27);
        if (way == 2) Click(*intro, "idContinueBtn");
        EXPECT_FALSE(router->mIntroductionOpen) << way;
        EXPECT_FALSE(IsOpen(intro)) << way;
        EXPECT_EQ(router->GetStackSize(), 1u) << way;
        EXPECT_EQ(Top(), below) << way;
        // Comes last in the round, because the checks above still read the closed popup through
        // its pointer.
        app.FlushDeletedWidgets();
    }
}

TEST_F(BlastDlg, PreparingSetsTheSoundsTheSongAndStoresTheProgress)
{
    profiles.mProfile.SetFinishedCount(3); // stale: the summary stores the real count (0)
    Kit::BlastDlg* blast = Blast(10);
    ASSERT_NE(blast, nullptr);
    Kit::NPlayer* player = Kit::NPlayer::Instance();
    EXPECT_EQ(player->mBackgroundName, "SND_FON");
    EXPECT_EQ(player->mCurrentSong, 2);
    EXPECT_TRUE(player->mRepeat);
    EXPECT_TRUE(music->playing.count(2));
    EXPECT_EQ(profiles.mProfile.GetFinishedCount(), 0u);
    ASSERT_NE(blast->GetField(), nullptr);
    EXPECT_EQ(blast->GetField()->level.index, 10);
    EXPECT_EQ(blast->GetField()->level.needCount, 20);
    EXPECT_EQ(blast->GetField()->screenLevel, 10);
    EXPECT_EQ(Control<Kit::NText>(*blast, "idTaskText").mText, app.GetString("BLAST_TASK_10"));
    // The cast brings both sides to the same base pointer type, so this compares identity: the
    // control found by its id is the field itself.
    EXPECT_EQ(blast->FindControl("idBlastField").Get(), static_cast<Kit::NControl*>(blast->GetField()));
    // Release stops the music.
    blast->Release();
    EXPECT_FALSE(player->mRepeat);
    EXPECT_EQ(player->mCurrentSong, -1);
    EXPECT_TRUE(music->playing.empty());
}

TEST_F(BlastDlg, ALevelWithoutTaskTextLeavesTheTextAndKeepsItsNumber)
{
    Kit::BlastDlg* blast = Blast(3); // not in the file
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(Control<Kit::NText>(*blast, "idTaskText").mText, L"");
    const Kit::BlastLevel& level = blast->GetField()->level;
    EXPECT_EQ(level.index, 3) << "stored under the level it was opened with";
    // The values a level gets without an entry in the file. The 25 differs from the 20 of level
    // 10, so a mix-up of the two would show.
    EXPECT_EQ(level.stepTime, 250);
    EXPECT_EQ(level.needCount, 25);
    EXPECT_EQ(level.startLines, 4);
}

TEST_F(BlastDlg, TheMenuButtonOpensOneMenuUntilTheGameResumes)
{
    Kit::BlastDlg* blast = Blast(10);
    ASSERT_NE(blast, nullptr);
    game.Take();
    Click(*blast, "idMenu");
    ASSERT_EQ(router->GetStackSize(), 2u);
    EXPECT_EQ(Top()->mName, "GameMenu");
    EXPECT_TRUE(blast->mPaused);
    // The stack already holds the screen and its menu, so a second menu would make the size 3.
    Click(*blast, "idMenu");
    EXPECT_EQ(router->GetStackSize(), 2u) << "one menu";
    // Resuming (the application clears both flags) makes the button work again.
    Kit::NDialog* menu = Top();
    // The menu leaves the application first and the router's stack second. If it stayed on the
    // stack, the last click would give a size of 3 instead of 2.
    app.KillDialog(menu);
    router->Back();
    blast->mPaused = false;
    blast->SetFieldPaused(false);
    Click(*blast, "idMenu");
    EXPECT_EQ(router->GetStackSize(), 2u);
    EXPECT_EQ(Top()->mName, "GameMenu");
}

TEST_F(BlastDlg, EscapeOpensThePauseMenuWhateverThePausedFlag)
{
    Kit::BlastDlg* blast = Blast(10);
    ASSERT_NE(blast, nullptr);
    // Both flags are set before the key arrives, so the handling of Escape must not depend on
    // them.
    blast->mPaused = true;
    blast->SetFieldPaused(true);
    blast->OnKeyDown(27);
    EXPECT_EQ(Top()->mName, "GameMenu");
    // Taken after Escape, so Enter is measured against a stack that already includes the menu.
    const size_t size = router->GetStackSize();
    blast->OnKeyDown(13);
    EXPECT_EQ(router->GetStackSize(), size) << "other keys do nothing";
}

TEST_F(BlastDlg, TheFieldsPausedFlagIsTheScreensFieldFlag)
{
    Kit::BlastDlg* blast = Blast(10);
    ASSERT_NE(blast, nullptr);
    EXPECT_FALSE(blast->IsFieldPaused());
    // One write goes through the screen and the next straight to the field; each is read back from
    // the other side, which a separate copy of the flag would fail.
    blast->SetFieldPaused(true);
    EXPECT_TRUE(blast->GetField()->paused);
    blast->GetField()->paused = false;
    EXPECT_FALSE(blast->IsFieldPaused());
    // Characters go to the field: E wins only in developer mode.
    game.developer = true;
    blast->OnChar(L'E');
    // The win is read after an update of the field, not straight after the character.
    blast->GetField()->OnUpdate();
    EXPECT_TRUE(blast->GetField()->won);
}

} // namespace
