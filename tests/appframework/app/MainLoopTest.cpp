// The fixed-step loop on a fake clock: catching up, the per-frame limit, time scale, the smooth
// mode, presenting with nothing dirty and the frame spacing while loading.
#include "appframework/AppTestSupport.h"

#include <gtest/gtest.h>

namespace {

using apptest::FakeClock;
using apptest::LoopApp;

class MainLoop : public ::testing::Test
{
protected:
    FakeClock clock;
    LoopApp app;

    // Runs until the loop is steady (it has slept), then forgets what it recorded.
    void Settle()
    {
        app.StepUntilSleep();
        app.StepUntilSleep();
        app.trace.clear();
    }
};

TEST_F(MainLoop, AStallMakesUpOnly200Ms)
{
    app.mContentLoaded = true;
    Settle();
    clock.AdvanceMs(5000);
    app.StepUntilSleep();
    // 200 ms of pending time at 10 ms per update.
    EXPECT_EQ(app.CountUpdates(), 20);
}

TEST_F(MainLoop, AtMostNineUpdatesBetweenFramesOnceLoaded)
{
    app.mContentLoaded = true;
    Settle();
    clock.AdvanceMs(5000);
    app.StepUntilSleep();
    EXPECT_EQ(app.LongestUpdateRun(), 9);
    EXPECT_EQ(app.CountUpdates(), 20);
}

TEST_F(MainLoop, NoLimitWhileContentIsNotLoaded)
{
    Settle();
    clock.AdvanceMs(5000);
    app.StepUntilSleep();
    EXPECT_EQ(app.LongestUpdateRun(), 20);
}

TEST_F(MainLoop, TimeScaleTwoRunsFiveMsUpdatesWithALimitOfTwenty)
{
    app.mContentLoaded = true;
    app.mTimeScale = 2.0;
    Settle();
    clock.AdvanceMs(5000);
    app.StepUntilSleep();
    // 200 ms of pending time at 10 / 2.0 = 5 ms per update; 20 tries per frame give 19 updates.
    EXPECT_EQ(app.CountUpdates(), 40);
    EXPECT_EQ(app.LongestUpdateRun(), 19);
}

class DeletionProbe : public Kit::Widget
{
public:
    explicit DeletionProbe(bool* deleted) : mDeleted(deleted) {}
    ~DeletionProbe() override { *mDeleted = true; }

private:
    bool* mDeleted;
};

TEST_F(MainLoop, TimeScaleZeroUpdatesNothingButStillFlushesDeletedWidgets)
{
    app.mContentLoaded = true;
    app.mTimeScale = 0.0;
    bool deleted = false;
    // Queued during an update, as widgets remove themselves.
    app.mUpdateDepth = 1;
    app.DeferDelete(new DeletionProbe(&deleted));
    app.mUpdateDepth = 0;
    for (int i = 0; i < 50; ++i) {
        app.UpdateStep();
        clock.AdvanceMs(10);
    }
    EXPECT_EQ(app.mUpdateCount, 0);
    EXPECT_TRUE(deleted);
}

TEST_F(MainLoop, DeferredWidgetsWaitForTheirOwnDepth)
{
    bool deleted = false;
    app.mUpdateDepth = 2;
    app.DeferDelete(new DeletionProbe(&deleted));
    app.mUpdateDepth = 3;
    app.FlushDeletedWidgets();
    EXPECT_FALSE(deleted) << "a nested loop deeper than the queueing update keeps the widget";
    app.mUpdateDepth = 2;
    app.FlushDeletedWidgets();
    EXPECT_TRUE(deleted);
}

TEST_F(MainLoop, ResetFrameTimerBlocksCatchingUpForOneSecond)
{
    app.mContentLoaded = true;
    Settle();
    clock.AdvanceMs(5000);
    app.ResetFrameTimer(true);
    EXPECT_EQ(app.mPendingTime, 0.0);
    EXPECT_EQ(app.mCatchUpBlock, 1000);

    clock.AdvanceMs(500);
    app.StepUntilSleep();
    EXPECT_EQ(app.CountUpdates(), 1) << "pending time is dropped after the update while blocked";

    // The block has run out once a second has passed: a stall is made up again.
    clock.AdvanceMs(600);
    app.StepUntilSleep();
    app.trace.clear();
    clock.AdvanceMs(5000);
    app.StepUntilSleep();
    EXPECT_EQ(app.CountUpdates(), 20);
}

TEST_F(MainLoop, ResetFrameTimerWithoutBlockOnlyDropsPendingTime)
{
    app.mContentLoaded = true;
    Settle();
    clock.AdvanceMs(150);
    app.ResetFrameTimer(false);
    EXPECT_EQ(app.mCatchUpBlock, 0);
    app.StepUntilSleep();
    EXPECT_EQ(app.CountUpdates(), 0);
}

TEST_F(MainLoop, SmoothModeAddsAnUpdateWhenTheFractionPassesOne)
{
    // Full screen at 60 Hz: each frame carries 1000 / (10 x 60) = 1.6666666 update steps (single
    // precision), so 0.6666666 is added to the carried fraction per frame.
    const double perFrame = double(float(1000.0 / 600.0)) - 1.0;
    struct Case
    {
        double carried;
        int extraUpdates;
    };
    const Case cases[] = {{0.0, 0}, {0.3, 0}, {0.34, 1}, {0.9, 1}};
    for (const Case& c : cases) {
        LoopApp smooth;
        smooth.mSmoothUpdates = true;
        smooth.mWindowedNow = false;
        smooth.mRefreshRate = 60;
        smooth.mContentLoaded = true;
        smooth.mLoopState = 2;
        smooth.mStepFraction = c.carried;
        smooth.FrameStep(true);
        EXPECT_EQ(smooth.mUpdateCount, c.extraUpdates) << "carried " << c.carried;
        EXPECT_NEAR(smooth.mStepFraction, c.carried + perFrame - c.extraUpdates, 1e-12);
        EXPECT_EQ(smooth.mLoopState, 3);
    }
    gApp = &app;
}

TEST_F(MainLoop, SmoothModeIsNotUsedWindowedByDefault)
{
    app.mSmoothUpdates = true;
    app.mRefreshRate = 60;
    app.mLoopState = 2;
    app.mStepFraction = 0.9;
    app.FrameStep(true);
    EXPECT_EQ(app.mUpdateCount, 0) << "windowed without v-sync waiting the step is the plain 10 ms one";
}

// Runs 100-update batches of state-1 updates with the clock advancing by stepMicros per update.
void RunBatches(LoopApp& app, FakeClock& clock, int batches, uint64_t stepMicros)
{
    for (int i = 0; i < batches * 100; ++i) {
        app.mLoopState = 1;
        app.mUpdatedSinceDraw = false;
        app.mUpdatesInARow = 0;
        app.FrameStep(true);
        clock.clock.Advance(stepMicros);
    }
}

TEST_F(MainLoop, SmoothModeIsDroppedAfterThreeFastBatches)
{
    struct Case
    {
        uint64_t stepMicros; // real time per update
        bool dropped;
    };
    // 100 updates in 800 ms or less count as a fast batch; the first batch only starts the count.
    const Case cases[] = {{0, true}, {8000, true}, {8010, false}};
    for (const Case& c : cases) {
        LoopApp smooth;
        smooth.mSmoothUpdates = true;
        smooth.mWindowedNow = false;
        smooth.mRefreshRate = 60;
        smooth.mContentLoaded = true;
        RunBatches(smooth, clock, 3, c.stepMicros);
        EXPECT_FALSE(smooth.mSmoothUpdatesDropped) << c.stepMicros;
        RunBatches(smooth, clock, 1, c.stepMicros);
        EXPECT_EQ(smooth.mSmoothUpdatesDropped, c.dropped) << c.stepMicros;
        EXPECT_EQ(smooth.mUpdateCount, 400);
    }
    gApp = &app;
}

TEST_F(MainLoop, AFrameIsPresentedOnceASecondWithNothingDirty)
{
    app.mContentLoaded = true;
    const uint32_t start = plat::TickCount();
    while (plat::TickCount() - start < 3500)
        app.UpdateStep();
    EXPECT_EQ(app.mDrawCount.load(), 3);
}

TEST_F(MainLoop, DirtyWidgetsArePresentedEveryFrame)
{
    app.mContentLoaded = true;
    apptest::AlwaysDirtyWidget widget;
    app.mWidgetManager->AddChild(&widget);
    Settle();
    const int before = app.mDrawCount.load();
    for (int i = 0; i < 10; ++i)
        app.StepUntilSleep();
    EXPECT_EQ(app.mDrawCount.load() - before, 10);
    app.mWidgetManager->RemoveChild(&widget);
}

class MainLoopWhileLoading : public MainLoop
{
protected:
    apptest::AlwaysDirtyWidget widget;

    void SetUp() override
    {
        // The loading thread has started and not finished.
        app.mLoadingThreadStarted = true;
        app.mWidgetManager->AddChild(&widget);
    }
    void TearDown() override { app.mWidgetManager->RemoveChild(&widget); }
    bool DrawDirty()
    {
        widget.Invalidate();
        return app.DrawFrame();
    }
};

TEST_F(MainLoopWhileLoading, SkipsWhileNowIsBeforeTheNextPresentTime)
{
    const uint32_t now = plat::TickCount();
    app.mNextPresentTime = now + 5;
    EXPECT_FALSE(DrawDirty());
    EXPECT_TRUE(app.mLastDrawSkipped);
    EXPECT_EQ(app.mDrawCount.load(), 0);
    clock.AdvanceMs(5);
    EXPECT_TRUE(DrawDirty());
    EXPECT_EQ(app.mDrawCount.load(), 1);
}

TEST_F(MainLoopWhileLoading, AdvancesByTheDrawTimeAtLeast15Plus35)
{
    struct Case
    {
        int drawMs;
        uint32_t advance;
    };
    const Case cases[] = {{0, 50}, {5, 50}, {15, 50}, {20, 55}, {40, 75}};
    for (const Case& c : cases) {
        app.redrawCostMs = c.drawMs;
        const uint32_t next = plat::TickCount();
        app.mNextPresentTime = next;
        ASSERT_TRUE(DrawDirty()) << c.drawMs;
        EXPECT_EQ(app.mNextPresentTime.load(), next + c.advance) << c.drawMs;
        clock.AdvanceMs(c.advance);
    }
}

TEST_F(MainLoopWhileLoading, ResetsToNowWhenTheAdvanceIsNotLater)
{
    app.redrawCostMs = 3;
    app.mNextPresentTime = plat::TickCount() - 1000;
    ASSERT_TRUE(DrawDirty());
    EXPECT_EQ(app.mNextPresentTime.load(), plat::TickCount());
}

TEST_F(MainLoopWhileLoading, AfterLoadingTheNextPresentTimeIsTheEndOfThePresent)
{
    app.mLoadingThreadFinished = true;
    app.redrawCostMs = 7;
    app.mNextPresentTime = plat::TickCount();
    ASSERT_TRUE(DrawDirty());
    EXPECT_EQ(app.mNextPresentTime.load(), plat::TickCount());
}

} // namespace

#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/Widget.h"

#include "platform/ddraw/NullPresenter.h"

namespace {

TEST(MainLoopPresent, AFailedPresentRebuildsTheDisplayAndTheNextFrameRetries)
{
    apptest::FakeClock clock;
    apptest::BoxRecorder boxes;
    struct App : apptest::LoopApp
    {
        bool OnChangeDirectory(const std::string&) override { return true; }
    } app;
    app.InitApplication();
    apptest::AlwaysDirtyWidget widget;
    app.mWidgetManager->AddChild(&widget);

    auto* presenter = dynamic_cast<plat::NullPresenter*>(app.mDisplay->GetPresenter());
    ASSERT_NE(presenter, nullptr);
    const uint64_t generation = presenter->GetGeneration();
    presenter->SetFailPresents(true);
    widget.Invalidate();
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_TRUE(gSurfaceLost);
    // The display was set up again (a new presenter, which may take the freed one's address) and
    // the whole tree waits to be redrawn.
    ASSERT_NE(app.mDisplay->GetPresenter(), nullptr);
    EXPECT_GT(app.mDisplay->GetPresenter()->GetGeneration(), generation);
    EXPECT_TRUE(widget.mDirty);
    EXPECT_EQ(app.mWidgetManager->mScreenImage, static_cast<Kit::Image*>(app.mDisplay->GetScreenImage()));

    // While the surface is lost a frame only retries the present.
    EXPECT_FALSE(app.DrawFrame());
    EXPECT_FALSE(gSurfaceLost);
    EXPECT_TRUE(app.mLastDrawSkipped);
    auto* rebuilt = dynamic_cast<plat::NullPresenter*>(app.mDisplay->GetPresenter());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GetPresentCount(), 1);
    app.mWidgetManager->RemoveChild(&widget);
    gSurfaceLost = false;
}

// The loop's frames send the window only what changed on the screen; a repaint sends all of it.
TEST(MainLoopPresent, FramesSendOnlyWhatChangedAndARepaintSendsEverything)
{
    apptest::FakeClock clock;
    struct App : apptest::LoopApp
    {
        bool OnChangeDirectory(const std::string&) override { return true; }
    } app;
    app.InitApplication();
    // A blue screen with a white square at x.
    struct Square : Kit::Widget
    {
        int x = 10;
        void OnDraw(Kit::Graphics* g) override
        {
            g->SetColor(Kit::Color(0, 0, 255));
            g->FillRect(0, 0, mWidth, mHeight);
            g->SetColor(Kit::Color(255, 255, 255));
            g->FillRect(x, 5, 4, 4);
        }
    } widget;
    const int w = app.mDisplay->mWidth, h = app.mDisplay->mHeight;
    widget.SetBounds(0, 0, w, h);
    app.mWidgetManager->AddChild(&widget);
    auto* presenter = dynamic_cast<plat::NullPresenter*>(app.mDisplay->GetPresenter());
    ASSERT_NE(presenter, nullptr);
    auto lastArea = [&] {
        int x = 0, y = 0, width = 0, height = 0;
        presenter->GetLastDirtyRect(x, y, width, height);
        return std::vector<int>{x, y, width, height};
    };
    widget.Invalidate();
    ASSERT_TRUE(app.DrawFrame());
    EXPECT_EQ(lastArea(), (std::vector<int>{0, 0, w, h}));
    // The square moves: its old and new places.
    widget.x = 30;
    widget.Invalidate();
    ASSERT_TRUE(app.DrawFrame());
    EXPECT_EQ(lastArea(), (std::vector<int>{10, 5, 24, 4}));
    int fw = 0, fh = 0;
    const std::vector<uint32_t> frame = presenter->GetLastFrame(fw, fh);
    ASSERT_EQ(fw, w);
    const uint32_t* screen = app.mDisplay->GetScreenImage()->GetPixels();
    ASSERT_NE(screen, nullptr);
    for (const int x : {11, 31})
        EXPECT_EQ(frame[size_t(6) * size_t(w) + size_t(x)], screen[6 * w + x] | 0xFF000000u) << x;
    EXPECT_NE(frame[size_t(6) * size_t(w) + 11], frame[size_t(6) * size_t(w) + 31]);
    app.Redraw(nullptr);
    EXPECT_EQ(lastArea(), (std::vector<int>{0, 0, w, h}));
    app.mWidgetManager->RemoveChild(&widget);
}

} // namespace

#include "duzeze/appframework/widgets/Widget.h"
#include "platform/sys/SystemInfo.h"

namespace {

// The system screen saver's idle rule, with the system's answers injected.
class ScreensaverIdle : public ::testing::Test
{
protected:
    plat::ScreenSaverAnswers answers;
    Kit::AppBase app;
    Kit::Widget widget;
    // Far from any earlier read, so each case reads the settings anew.
    static inline uint32_t sNow = 1000000;

    ScreensaverIdle()
    {
        plat::SetScreenSaverOverride(&answers);
        widget.SetBounds(0, 0, 10, 10);
        app.mWidgetManager->AddChild(&widget);
    }
    ~ScreensaverIdle() override
    {
        app.mWidgetManager->RemoveChild(&widget);
        plat::SetScreenSaverOverride(nullptr);
        gSystemScreensaverIdle = false;
    }
    uint32_t NextNow()
    {
        sNow += 100000;
        return sNow;
    }
};

TEST_F(ScreensaverIdle, TheRuleTable)
{
    struct Case
    {
        const char* what;
        bool screensaverMode, windowed;
        int timeout;
        bool active, running;
        int64_t lastInputAgo; // ms before now (negative: in the future)
        bool idleBefore;
        bool idleAfter, redrawn;
    };
    const Case cases[] = {
        {"idle just above the threshold", false, true, 60, true, false, 58001, false, true, false},
        {"idle at the threshold", false, true, 60, true, false, 58000, false, false, false},
        {"input wakes the program", false, true, 60, true, false, 1000, true, false, true},
        {"the saver shows: stay idle", false, true, 60, true, true, 1000, true, true, false},
        {"still idle", false, true, 60, true, false, 90000, true, true, false},
        {"the saver switched off", false, true, 60, false, false, 90000, true, false, false},
        {"switched off: never idle", false, true, 60, false, false, 90000, false, false, false},
        {"screensaver mode", true, true, 60, true, false, 90000, false, false, false},
        {"screensaver mode keeps the flag", true, true, 60, true, false, 0, true, true, false},
        {"full screen", false, false, 60, true, false, 90000, false, false, false},
        {"a 2-second timeout is 1 second", false, true, 2, true, false, 1001, false, true, false},
        {"and so is none", false, true, 0, true, false, 1001, false, true, false},
        {"below it", false, true, 0, true, false, 999, false, false, false},
        {"input in the future counts as now", false, true, 60, true, false, -5000, true, false, true},
    };
    for (const Case& c : cases) {
        const uint32_t now = NextNow();
        app.mScreensaverMode = c.screensaverMode;
        app.mWindowedNow = c.windowed;
        answers.timeoutSeconds = c.timeout;
        answers.active = c.active;
        answers.running = c.running;
        answers.lastInputTick = uint32_t(int64_t(now) - c.lastInputAgo);
        gSystemScreensaverIdle = c.idleBefore;
        widget.mDirty = false;
        app.CheckSystemScreensaver(now);
        EXPECT_EQ(gSystemScreensaverIdle, c.idleAfter) << c.what;
        EXPECT_EQ(widget.mDirty, c.redrawn) << c.what;
    }
}

TEST_F(ScreensaverIdle, SettingsAreReadAtMostEveryTenSeconds)
{
    const uint32_t now = NextNow();
    answers.timeoutSeconds = 60;
    answers.lastInputTick = now;
    app.CheckSystemScreensaver(now);
    // A new timeout is not seen for 10 s: 30 s idle stays below the old 58 s threshold.
    answers.timeoutSeconds = 10;
    answers.lastInputTick = now - 20000;
    app.CheckSystemScreensaver(now + 10000);
    EXPECT_FALSE(gSystemScreensaverIdle);
    app.CheckSystemScreensaver(now + 10001);
    EXPECT_TRUE(gSystemScreensaverIdle) << "8 s threshold, 30 s idle";
    // Without the system's last-input time the program's own last input counts.
    answers.hasLastInput = false;
    gSystemScreensaverIdle = false;
    app.mLastInputTick = now + 10001;
    app.CheckSystemScreensaver(now + 18001);
    EXPECT_FALSE(gSystemScreensaverIdle);
    app.CheckSystemScreensaver(now + 18002);
    EXPECT_TRUE(gSystemScreensaverIdle);
}

TEST_F(ScreensaverIdle, WhileIdleNothingIsUpdatedOrDrawn)
{
    gSystemScreensaverIdle = true;
    EXPECT_FALSE(app.UpdateTick());
    gSystemScreensaverIdle = false;
    EXPECT_TRUE(app.UpdateTick());
}

// A widget that counts its draws; an animated one asks to be drawn again after every update.
class CountingWidget : public Kit::Widget
{
public:
    explicit CountingWidget(bool animated) : mAnimated(animated) {}
    int draws = 0;
    void OnDraw(Kit::Graphics*) override { ++draws; }
    void OnUpdate() override
    {
        Kit::Widget::OnUpdate();
        if (mAnimated) Invalidate();
    }

private:
    bool mAnimated;
};

TEST(MainLoopDrawCount, AStillScreenIsNotDrawnAgainAndAnAnimatedOneOnEveryUpdate)
{
    struct Case
    {
        bool animated;
        int draws; // over 100 updates after the first frame
    };
    for (const Case c : {Case{false, 0}, Case{true, 100}}) {
        FakeClock clock;
        LoopApp app;
        app.mContentLoaded = true;
        CountingWidget widget(c.animated);
        widget.SetBounds(0, 0, 40, 30);
        app.mWidgetManager->AddChild(&widget);
        widget.Invalidate();
        app.StepUntilSleep();
        app.StepUntilSleep();
        ASSERT_GE(widget.draws, 1) << "the first frame draws the screen";
        const int draws = widget.draws, presents = app.mDrawCount.load(), updates = app.mUpdateCount;
        while (app.mUpdateCount - updates < 100)
            app.UpdateStep();
        app.StepUntilSleep(); // the frame of the last update
        EXPECT_EQ(widget.draws - draws, c.draws) << (c.animated ? "animated" : "still");
        if (!c.animated) {
            EXPECT_LE(app.mDrawCount.load() - presents, 1) << "at most the once-a-second present";
        }
        app.mWidgetManager->RemoveChild(&widget);
    }
}

} // namespace

namespace {

// A loaded application on a fake clock whose updates and draws take the given time, with a screen
// that is dirty after every update.
struct PacedApp
{
    FakeClock clock;
    LoopApp app;
    apptest::AlwaysDirtyWidget widget;
    PacedApp(int updateMs, int drawMs)
    {
        app.mContentLoaded = true;
        widget.SetBounds(0, 0, 40, 30);
        app.mWidgetManager->AddChild(&widget);
        app.updateCostMs = updateMs;
        app.redrawCostMs = drawMs;
    }
    ~PacedApp() { app.mWidgetManager->RemoveChild(&widget); }
};

// Pacing on a fake clock where updates and draws take time: every update of a dirty screen is
// drawn before the next one starts and the loop sleeps the rest of the step; frames are left out
// only when the loop is a whole step behind, as on a slow machine.
TEST(MainLoopPacing, EachUpdateIsDrawnUnlessTheLoopFallsAWholeStepBehind)
{
    struct Case
    {
        const char* name;
        int updateMs, drawMs;
        int minUpdates, maxUpdates; // over 2 s of the clock
        bool everyUpdateDrawn;
        int longestRun; // updates with no frame decision between them
        bool sleeps;
    };
    const Case cases[] = {
        // 5 ms of work per 10 ms step: one update, one frame, one sleep of the rest.
        {"cheap", 2, 3, 199, 201, true, 1, true},
        // 9 ms of work: still every update drawn, with 1 ms sleeps.
        {"busy", 4, 5, 199, 201, true, 1, true},
        // A 25 ms frame: the game keeps the clock's time and leaves frames out; n updates of 2 ms
        // and a frame make up n steps of 10 ms when 25 + 2n <= 10n, so at most 4 between frames.
        {"slow draw", 2, 25, 195, 205, false, 4, false},
        // An update longer than the step: nine updates between frames, the per-frame limit.
        {"slow update", 12, 1, 150, 170, false, 9, false},
    };
    for (const Case& c : cases) {
        PacedApp paced(c.updateMs, c.drawMs);
        LoopApp& app = paced.app;
        // Settle for half a second, then count two seconds.
        uint32_t start = plat::TickCount();
        while (plat::TickCount() - start < 500)
            app.UpdateStep();
        app.trace.clear();
        const int updates = app.mUpdateCount, draws = app.mDrawCount.load(), sleeps = app.mSleepCount;
        start = plat::TickCount();
        while (plat::TickCount() - start < 2000)
            app.UpdateStep();
        const int ran = app.mUpdateCount - updates, drawn = app.mDrawCount.load() - draws;
        EXPECT_GE(ran, c.minUpdates) << c.name;
        EXPECT_LE(ran, c.maxUpdates) << c.name;
        if (c.everyUpdateDrawn)
            EXPECT_NEAR(drawn, ran, 1) << c.name;
        else
            EXPECT_LT(drawn, ran * 2 / 3) << c.name;
        EXPECT_EQ(app.LongestUpdateRun(), c.longestRun) << c.name;
        if (c.sleeps)
            EXPECT_NEAR(app.mSleepCount - sleeps, ran, 1) << c.name << ": one sleep per step";
        else
            EXPECT_EQ(app.mSleepCount, sleeps) << c.name;
    }
}

// One stalled frame (a 25 ms draw) does not cost the next update its frame: the loop is then less
// than a whole step behind after that update (27 ms due, 10 made up, 2 more for the update).
TEST(MainLoopPacing, AStalledFrameDoesNotLeaveOutTheNextOne)
{
    PacedApp paced(2, 3);
    LoopApp& app = paced.app;
    for (int i = 0; i < 50; ++i)
        app.StepUntilSleep();
    const int updates = app.mUpdateCount, draws = app.mDrawCount.load();
    app.redrawCostMs = 25;
    while (app.mDrawCount.load() == draws)
        app.UpdateStep();
    app.redrawCostMs = 3;
    for (int i = 0; i < 20; ++i)
        app.StepUntilSleep();
    EXPECT_EQ(app.mDrawCount.load() - draws, app.mUpdateCount - updates);
}

} // namespace
