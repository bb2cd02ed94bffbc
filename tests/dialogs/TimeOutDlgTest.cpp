// The two time-out popups: keys leave them open; replay at once, exit and skip after a 100 ms
// wait; the blast popup's answers and its tag.
#include "PlayerDialogsSupport.h"

#include "dialogs/TimeOutDlg.h"
#include "dialogs/TimeOutMiniDlg.h"

#include "platform/sys/Clock.h"

namespace {

using playertest::PlayerDialogs;

// Notes the clock when told, and whether the popup was still open.
struct TimedLog : Kit::IDialogResult
{
    Kit::AppBase* app;
    plat::ManualClock* clock;
    uint64_t start;
    std::vector<std::string> results;
    // The start is taken in milliseconds when the log is made, so the times noted later add up
    // over several popups.
    TimedLog(Kit::AppBase* a, plat::ManualClock* c) : app(a), clock(c), start(c->NowMicros() / 1000) {}
    void OnDialogResult(Kit::NDialog* sender, std::string purpose, std::string result) override
    {
        // An entry reads like "timeoutmini skip 100 closed": purpose, result, milliseconds since
        // the start, and whether a dialog of the sender's name is still registered.
        results.push_back(purpose + " " + result + " " + std::to_string(clock->NowMicros() / 1000 - start) +
                          (app->GetDialog(sender->mName) ? " open" : " closed"));
    }
};

class TimeOutTest : public PlayerDialogs
{
protected:
    // This is 5000000 ms in microseconds. The product, 5000000000, does not fit in 32 bits, hence
    // the cast.
    plat::ManualClock clock{uint64_t(5000000) * 1000u};
    TimeOutTest() { plat::SetClock(&clock); }
    // The clock is a member of this object, so it has to be withdrawn before it is destroyed.
    ~TimeOutTest() override { plat::SetClock(nullptr); }
};

// Key codes 27 and 13 are Escape and Enter. The second popup opens over the first, and both must
// still be open at the end.
TEST_F(TimeOutTest, KeysLeaveBothOpen)
{
    router->ShowTimeOut();
    Kit::NDialog* level = Top();
    level->OnKeyDown(27);
    level->OnKeyDown(13);
    router->ShowTimeOutMini(nullptr);
    Kit::NDialog* blast = Top();
    blast->OnKeyDown(27);
    blast->OnKeyDown(13);
    EXPECT_TRUE(IsOpen(level));
    EXPECT_TRUE(IsOpen(blast));
    EXPECT_EQ(level->mName, "TimeOutMenu");
    EXPECT_EQ(blast->mName, "TimeOutMiniMenu");
}

TEST_F(TimeOutTest, TheLevelPopupReplaysAtOnceAndLeavesForTheMapAfterAWait)
{
    router->StartLevel(7);
    FinishFades();
    game.Take();
    router->ShowTimeOut();
    Kit::NDialog* popup = Top();
    const uint64_t start = clock.NowMicros() / 1000;
    Click(*popup, "idReplayBtn");
    EXPECT_FALSE(IsOpen(popup));
    // Time read from the manual clock has not moved, so replay did not wait.
    EXPECT_EQ(clock.NowMicros() / 1000, start);
    EXPECT_EQ(router->mPendingChange, Kit::DialogKind::Level); // the replay is under way

    FinishFades();
    router->ShowTimeOut();
    popup = Top();
    Click(*popup, "idExitBtn");
    EXPECT_FALSE(IsOpen(popup));
    // Still counted from the first popup: replay added 0 ms and exit adds 100.
    EXPECT_EQ(clock.NowMicros() / 1000, start + 100);
}

TEST_F(TimeOutTest, TheBlastPopupAnswersItsListenerAfterClosing)
{
    TimedLog log(&app, &clock);
    for (const char* button : {"idReplayBtn", "idSkipBtn", "idExitBtn", "idOther"}) {
        router->ShowTimeOutMini(&log);
        Kit::NDialog* popup = Top();
        // A button the popup does not know must neither close it nor add an answer, so the log
        // keeps three entries.
        if (std::string(button) == "idOther") {
            Kit::ButtonWidget other("idOther", nullptr);
            other.mName = "idOther";
            popup->OnButtonClicked(&other);
            EXPECT_TRUE(IsOpen(popup));
            break;
        }
        Click(*popup, button);
        EXPECT_FALSE(IsOpen(popup));
    }
    // The times are running totals: replay adds 0, skip 100 and exit another 100. "closed" in each
    // shows that the popup was gone before its listener was called.
    EXPECT_EQ(log.results, (std::vector<std::string>{"timeoutmini replay 0 closed", "timeoutmini skip 100 closed",
                                                      "timeoutmini to_map 200 closed"}));
}

TEST_F(TimeOutTest, WithoutAListenerEveryButtonOnlyCloses)
{
    for (const char* button : {"idReplayBtn", "idSkipBtn", "idExitBtn"}) {
        router->ShowTimeOutMini(nullptr);
        Kit::NDialog* popup = Top();
        // Read while the popup is open and compared after the click, so going back one entry in
        // the stack would show as a smaller depth.
        const size_t depth = router->GetStackSize();
        Click(*popup, button);
        EXPECT_FALSE(IsOpen(popup));
        EXPECT_EQ(router->GetStackSize(), depth) << "no Back";
    }
}

// Where each control of the level's time-out popup leaves the player.
TEST_F(TimeOutTest, EachControlOfTheLevelPopupLeadsToItsPlace)
{
    struct Case
    {
        const char* control;
        // Compared with the text of Where(), which tells a replay, a change of screen and a popup
        // left open apart.
        std::string where;
        bool musicStopped;
    };
    const Case cases[] = {
        {"idReplayBtn", "replay level 7", false},
        {"idExitBtn", "to MapMenu", true},
        {"Escape", "TimeOutMenu", false},
        {"Enter", "TimeOutMenu", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        router->StartLevel(7);
        FinishFades();
        // Set after the level has started, so that a -1 found later comes from the pressed
        // control.
        Kit::NPlayer::Instance()->mCurrentSong = 0;
        router->ShowTimeOut();
        Press(*Top(), c.control);
        EXPECT_EQ(Where(), c.where);
        EXPECT_EQ(Kit::NPlayer::Instance()->mCurrentSong == -1, c.musicStopped);
        // Replay and exit leave a change of screen pending, which is dropped so that the next
        // round starts its own level.
        if (router->mPendingChange != Kit::DialogKind::None)
            CancelNextScreen();
        // The two keys leave the popup open, so it is removed here before the next round shows
        // another of the same name.
        if (Kit::Dialog* left = app.GetDialog("TimeOutMenu"))
            app.KillDialog(left);
        app.FlushDeletedWidgets();
    }
}

} // namespace
