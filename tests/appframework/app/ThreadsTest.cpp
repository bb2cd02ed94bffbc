// The loading thread and the cursor thread: hand-over to the main thread, one start only, waiting
// for them at the end, and shutdown asked from another thread.
#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/display/DDInterface.h"

#include "platform/win/NullWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A gate the loading thread waits at until the test opens it.
struct Gate
{
    std::mutex lock;
    std::condition_variable cv;
    bool open = false;
    void Open()
    {
        std::lock_guard<std::mutex> l(lock);
        open = true;
        cv.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> l(lock);
        cv.wait(l, [this] { return open; });
    }
};

class LoadingApp : public Kit::AppBase
{
public:
    Gate gate;
    std::atomic<int> loads{0};
    std::atomic<int> contentLoadedCalls{0};
    std::thread::id contentLoadedThread;
    std::thread::id loadThread;
    bool loadUntilShutdown = false;

    bool OnChangeDirectory(const std::string&) override { return true; }
    void LoadContent() override
    {
        loadThread = std::this_thread::get_id();
        loads.fetch_add(1);
        if (loadUntilShutdown) {
            while (!IsShuttingDown())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        gate.Wait();
    }
    void OnContentLoaded() override
    {
        contentLoadedCalls.fetch_add(1);
        contentLoadedThread = std::this_thread::get_id();
    }
};

void WaitUntil(const std::atomic<bool>& flag)
{
    while (!flag.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Threads, ContentLoadedRunsOnceOnTheMainThreadAfterTheLoadingThread)
{
    LoadingApp app;
    app.StartLoadingThread();
    EXPECT_TRUE(app.mLoadingInProgress.load());
    app.UpdateTick();
    EXPECT_EQ(app.contentLoadedCalls.load(), 0) << "nothing is handed over while the thread works";

    app.gate.Open();
    WaitUntil(app.mLoadingThreadFinished);
    EXPECT_EQ(app.contentLoadedCalls.load(), 0) << "the hook waits for the main thread's next update";
    app.UpdateTick();
    app.UpdateTick();
    EXPECT_EQ(app.contentLoadedCalls.load(), 1);
    EXPECT_EQ(app.contentLoadedThread, std::this_thread::get_id());
    EXPECT_NE(app.loadThread, std::this_thread::get_id());
    EXPECT_TRUE(app.mContentLoaded.load());
    EXPECT_FALSE(app.mLoadingInProgress.load());
    EXPECT_EQ(app.mUpdateCount, 3);
    app.WaitForLoadingThread();
}

TEST(Threads, ContentLoadedWaitsWhileTheScreensaverIdles)
{
    LoadingApp app;
    app.gate.Open();
    app.StartLoadingThread();
    WaitUntil(app.mLoadingThreadFinished);
    gSystemScreensaverIdle = true;
    EXPECT_FALSE(app.UpdateTick());
    EXPECT_EQ(app.contentLoadedCalls.load(), 0);
    gSystemScreensaverIdle = false;
    EXPECT_TRUE(app.UpdateTick());
    EXPECT_EQ(app.contentLoadedCalls.load(), 1);
    app.WaitForLoadingThread();
}

TEST(Threads, StartingTheLoadingThreadTwiceStartsOne)
{
    LoadingApp app;
    app.StartLoadingThread();
    app.StartLoadingThread();
    app.gate.Open();
    app.WaitForLoadingThread();
    app.StartLoadingThread();
    app.WaitForLoadingThread();
    EXPECT_EQ(app.loads.load(), 1);
}

TEST(Threads, ClosingWhileLoadingWaitsForTheLoadingThread)
{
    apptest::BoxRecorder boxes;
    LoadingApp app;
    app.loadUntilShutdown = true;
    app.InitApplication();
    app.StartLoadingThread();
    auto* window = dynamic_cast<plat::NullWindow*>(app.mMainWindow.get());
    ASSERT_NE(window, nullptr);
    window->QueueMessage(plat::WM_CLOSE);

    app.RunApplication();
    EXPECT_TRUE(app.mShuttingDown.load());
    EXPECT_TRUE(app.mLoadingThreadFinished.load()) << "the run waits for the loading thread";
    EXPECT_FALSE(app.mCursorThreadRunning.load()) << "shutdown waits for the cursor thread";
    EXPECT_TRUE(app.mCloseRequested);
}

TEST(Threads, ShutdownFromAnotherThreadActsOnceOnTheMainThread)
{
    struct CountingApp : LoadingApp
    {
        std::atomic<int> shutdowns{0};
        std::thread::id shutdownThread;
        void OnShutdown() override
        {
            shutdowns.fetch_add(1);
            shutdownThread = std::this_thread::get_id();
        }
    };
    apptest::BoxRecorder boxes;
    CountingApp app;
    app.InitApplication();
    std::thread other([&app] {
        app.Shutdown();
        app.Shutdown();
    });
    other.join();
    EXPECT_EQ(app.shutdowns.load(), 0) << "another thread only asks";
    EXPECT_TRUE(app.mShutdownRequested.load());
    EXPECT_FALSE(app.mShuttingDown.load());

    app.FrameStep(true);
    EXPECT_EQ(app.shutdowns.load(), 1);
    EXPECT_EQ(app.shutdownThread, std::this_thread::get_id());
    EXPECT_TRUE(app.mShuttingDown.load());
    EXPECT_TRUE(app.mLeaveNestedLoops);
    EXPECT_FALSE(app.UpdateStep()) << "every step returns at once after shutdown";

    app.Shutdown();
    app.FrameStep(true);
    EXPECT_EQ(app.shutdowns.load(), 1);
}

TEST(Threads, CursorFollowsTheMouseWhenFramesAreSlow)
{
    apptest::BoxRecorder boxes;
    LoadingApp app;
    app.InitApplication();
    auto* window = dynamic_cast<plat::NullWindow*>(app.mMainWindow.get());
    ASSERT_NE(window, nullptr);
    // No present for a long time: the cursor thread moves the drawn cursor itself.
    app.mNextPresentTime = plat::TickCount() - 10000;
    window->SetMousePosition(123, 45);
    app.StartCursorThread();
    while (app.mDisplay->mCursorX.load() != 123 || app.mDisplay->mCursorY.load() != 45)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    app.Shutdown();
    EXPECT_FALSE(app.mCursorThreadRunning.load());
}

// Between frames the cursor thread moves the drawn cursor itself only once a frame is more than 5 ms
// late (a frame's time plus 5 ms since the last present); before that it only notes where the
// mouse is, for the next frame to draw. The clock stands still, so each case sees one lateness.
TEST(Threads, TheCursorThreadMovesTheCursorOnlyFiveMsAfterAFrameIsDue)
{
    struct Case
    {
        int lateMs; // beyond the frame's time since the last present
        bool moved;
    };
    const Case cases[] = {{-16, false}, {0, false}, {5, false}, {6, true}, {40, true}};
    apptest::BoxRecorder boxes;
    plat::ManualClock clock(uint64_t(5000000) * 1000u);
    clock.KeepToThisThread();
    plat::SetClock(&clock);
    for (const Case& c : cases) {
        LoadingApp app;
        app.InitApplication();
        auto* window = dynamic_cast<plat::NullWindow*>(app.mMainWindow.get());
        ASSERT_NE(window, nullptr);
        const int frameMs = app.mDisplay->mMillisecondsPerFrame.load();
        app.mNextPresentTime = plat::TickCount() - uint32_t(frameMs + c.lateMs);
        window->SetMousePosition(123, 45);
        app.StartCursorThread();
        // The thread has polled once it has noted the mouse; the shutdown then waits for it.
        while (app.mDisplay->mCursorNewX.load() != 123 || app.mDisplay->mCursorNewY.load() != 45)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        app.Shutdown();
        EXPECT_EQ(app.mDisplay->mCursorX.load(), c.moved ? 123 : 0) << c.lateMs;
        EXPECT_EQ(app.mDisplay->mCursorY.load(), c.moved ? 45 : 0) << c.lateMs;
    }
    plat::SetClock(nullptr);
}

TEST(ThreadsDeathTest, ExitProgramWithBothThreadsAliveEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            apptest::BoxRecorder boxes;
            auto* app = new LoadingApp();
            app->loadUntilShutdown = true;
            app->InitApplication();
            app->StartLoadingThread();
            app->StartCursorThread();
            while (app->loads.load() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            app->ExitProgram(7);
        },
        ::testing::ExitedWithCode(7), "");
}

} // namespace

namespace {

// Errors met on the loading thread are shown on the main thread at its next update.
class FailingLoadApp : public Kit::AppBase
{
public:
    bool endProgram = false;
    void LoadContent() override { ReportLoadingError("resource group failed", endProgram, 4); }
};

TEST(Threads, LoadingErrorsAreShownOnTheMainThreadAndLoadingGoesOn)
{
    apptest::BoxRecorder boxes;
    FailingLoadApp app;
    app.StartLoadingThread();
    app.WaitForLoadingThread();
    EXPECT_TRUE(boxes.boxes.empty()) << "nothing is shown from the loading thread";
    EXPECT_TRUE(app.UpdateTick());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], "FATAL ERROR|resource group failed");
    EXPECT_TRUE(app.mContentLoaded.load());
    app.UpdateTick();
    EXPECT_EQ(boxes.boxes.size(), 1u) << "each error is shown once";
}

TEST(ThreadsDeathTest, ALoadingErrorThatEndsTheProgramEndsItFromTheMainThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto* app = new FailingLoadApp();
            app->endProgram = true;
            app->StartLoadingThread();
            while (!app->mLoadingThreadFinished.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            app->UpdateTick();
        },
        ::testing::ExitedWithCode(4), "resource group failed");
}

} // namespace

// On a clock that only the main thread's waits move (the demo's manual clock), waiting for the
// cursor thread at shutdown must not run that clock on: everything timed by it afterwards (the
// audio catching up, the run's length) would see minutes go by.
TEST(Threads, ShutdownWaitsForTheCursorThreadWithoutRunningTheClock)
{
    apptest::BoxRecorder boxes;
    plat::ManualClock clock(uint64_t(5000000) * 1000u);
    clock.KeepToThisThread();
    plat::SetClock(&clock);
    {
        LoadingApp app;
        app.InitApplication();
        app.StartCursorThread();
        // The cursor thread is in its real-time sleep between polls when the shutdown comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        const uint64_t before = clock.NowMicros();
        app.Shutdown();
        EXPECT_FALSE(app.mCursorThreadRunning.load());
        EXPECT_LT(clock.NowMicros() - before, uint64_t(1000000)) << "the clock ran on while waiting";
    }
    plat::SetClock(nullptr);
}
