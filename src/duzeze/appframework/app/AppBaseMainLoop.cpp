// The application object's main loop, frame pacing, and its loading and cursor threads.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/display/D3DInterface.h"

#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/files/ResourceManagerException.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/sound/MusicInterface.h"
#include "duzeze/appframework/widgets/Widget.h"

#include "duzeze/appframework/core/Common.h"

#include "platform/sys/Clock.h"
#include "platform/sys/CrashHooks.h"
#include "platform/sys/DebugOutput.h"
#include "platform/sys/SystemInfo.h"
#include "platform/sys/Thread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cmath>

// While this is set, UpdateTick, DrawFrame and Redraw do no work, so the program rests when the
// system's screensaver is due. CheckSystemScreensaver sets and clears it.
bool gSystemScreensaverIdle = false;
// Set by Redraw when a present fails and cleared by the next one that succeeds. In between,
// DrawFrame only retries the present and draws no widgets.
bool gSurfaceLost = false;
bool gFpsReset = false;

namespace Kit {
namespace {

// Two error texts that differ only in line ends at their end.
bool SameErrorText(std::string a, std::string b)
{
    while (!a.empty() && (a.back() == '\n' || a.back() == '\r')) a.pop_back();
    while (!b.empty() && (b.back() == '\n' || b.back() == '\r')) b.pop_back();
    // Two empty texts do not count as the same, so an empty mLastErrorShown never suppresses an
    // error.
    return !a.empty() && a == b;
}

// Program-wide state of the loop.
uint32_t gLastDisplayReinit = 0;
uint32_t gLastScreensaverLook = 0;
uint32_t gLastScreensaverSettingsRead = 0;
// This and the threshold in milliseconds hold until CheckSystemScreensaver first reads the
// system's settings.
bool gSystemScreensaverActive = true;
uint32_t gScreensaverThreshold = 60000;

} // namespace

// ---------------------------------------------------------------------------------------------
// Running

void AppBase::RunApplication()
{
    if (mShuttingDown.load())
        return;
    StartCursorThread();
    ShowMainWindow();

    const uint32_t start = plat::TickCount();
    mMainLoopRunning = true;
    // Idle time is measured from this tick, so it has to start at the present moment and not at
    // some older value.
    mLastInputTick = start;
    mLastTimerTick = start;

    RunMainLoop();
    // Steps run one level deeper than this point, so whatever they deferred now qualifies for
    // deletion.
    FlushDeletedWidgets();
    mMainLoopRunning = false;

    // The loading thread uses this object, so it has to end before the closing hook runs and the
    // settings are saved.
    WaitForLoadingThread();

    const uint32_t now = plat::TickCount();
    plat::DebugOutput(FormatString("Seconds       = %g\r\n", double(now - start) / 1000.0));
    plat::DebugOutput(FormatString("Sleep Count   = %d\r\n", mSleepCount));
    plat::DebugOutput(FormatString("Update Count  = %d\r\n", mUpdateCount));
    plat::DebugOutput(FormatString("Draw Count    = %d\r\n", mDrawCount.load()));
    plat::DebugOutput(FormatString("Draw Time     = %d\r\n", mTotalDrawTime));
    plat::DebugOutput(FormatString("Screen Blt    = %d\r\n", mLastPresentTime));
    // Without a measured millisecond the division below would be by zero.
    if (mTotalDrawTime + mLastPresentTime > 0)
        plat::DebugOutput(
            FormatString("Avg FPS       = %d\r\n", mDrawCount.load() * 1000 / (mTotalDrawTime + mLastPresentTime)));

    OnMainLoopDone();
    SaveSettings();
}

void AppBase::RunMainLoop()
{
    while (!mShuttingDown.load()) {
        // A request to leave nested loops ends every UpdateUntilFrame on the stack. The outermost
        // loop clears it here and carries on; otherwise UpdateStep would refuse all further work.
        mLeaveNestedLoops = false;
        UpdateUntilFrame();
    }
}

// Repeats steps until one of them has advanced mUpdateCount, which gives true, or until nested
// loops are told to leave, which gives false. Only step mode 0 reports an update.
bool AppBase::UpdateUntilFrame()
{
    for (;;) {
        bool updated = false;
        if (!UpdateStep(&updated))
            return false;
        if (updated)
            return true;
    }
}

// Performs one small piece of the loop, chosen by mLoopState. State 0 handles window messages,
// state 1 decides whether an update is due, state 2 completes the frame after an update, and state
// 3 marks the round as done and turns back into 0 on the next call. A false result means the
// caller's loop should end.
bool AppBase::UpdateStep(bool* updated)
{
    if (updated)
        *updated = false;
    // Tested before the depth is raised, so this early return leaves mUpdateDepth balanced.
    if (mLeaveNestedLoops)
        return false;
    if (mLoopState == 3)
        mLoopState = 0;
    // Counts steps nested inside each other, such as a loop run from within a widget's handler.
    // DeferDelete and FlushDeletedWidgets compare against it.
    ++mUpdateDepth;

    if (mLoopState == 0) {
        PumpWindowMessages();
        // One queued message is handled per step, and updates start only when none is left, so
        // input reaches the widgets before the next update.
        if (!ProcessQueuedMessage(true))
            mLoopState = 1;
    } else {
        switch (mStepMode) {
        case 0: {
            // FrameStep's result does not tell whether an update ran, so the counter is compared
            // instead.
            const int32_t before = mUpdateCount;
            FrameStep(true);
            if (updated)
                *updated = mUpdateCount != before;
            break;
        }
        case 2:
            // Mode 2 holds the program: nothing is updated or drawn, messages are still handled,
            // and the sleep keeps the loop from spinning.
            plat::SleepMs(uint32_t(mUpdateStep));
            mLoopState = 3;
            break;
        default:
            // Any other mode runs one update with its drawing and then falls into mode 2, which
            // advances the program by a single step.
            mStepMode = 2;
            UpdateTick();
            UpdateFrameFraction(1.0f);
            DrawFrame();
            break;
        }
    }

    --mUpdateDepth;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Timing

bool AppBase::FrameStep(bool allowSleep)
{
    // The request is an atomic flag, and the shutdown it asks for is carried out here, on the
    // thread that runs the loop.
    if (mShutdownRequested.load())
        Shutdown();

    // The v-sync-timed mode needs presents that wait for the vertical blank; without them frames
    // would come as fast as they are drawn.
    const bool smooth = mSmoothUpdates && !mLastDrawSkipped && !mSmoothUpdatesDropped &&
                        (!mDisplay || mDisplay->mPresentWaitsForVerticalBlank) &&
                        (!mWindowedNow || (mWaitForVSync && !mSoftVSyncWait));
    double frame;
    double fraction;
    if (smooth) {
        // A frame lasts one screen refresh, and fraction is the number of updates that fit in it.
        // At 60 Hz with an update step of 10 ms and a time scale of 1, frame is about 16.67 ms and
        // fraction about 1.667.
        frame = (1000.0 / mRefreshRate) / mTimeScale;
        fraction = double(float(1000.0 / (double(mUpdateStep) * mRefreshRate)));
    } else {
        // A frame is exactly one update, shortened or stretched by the time scale: a 10 ms step at
        // scale 2 is due every 5 ms.
        frame = mUpdateStep / mTimeScale;
        fraction = 1.0;
    }

    // A time scale of zero stops updates and drawing here; only the deferred deletions below still
    // run.
    if (!mMoving && mTimeScale > 0.0) {
        const uint32_t now = plat::TickCount();
        int32_t slept = 0;
        if (!smooth)
            AccumulateElapsedTime();
        bool didSomething = false;

        if (mLoopState == 1) {
            ++mUpdatesInARow;
            // Limits how many updates may follow each other without a pause for drawing. At scale
            // 1 the limit is 10, and the tenth in a row is refused, which leads to the drawing
            // branch below. Until the content is loaded there is no such limit.
            const int32_t limit = int32_t(std::ceil(10.0 * mTimeScale));
            if (mUpdatesInARow < limit || !mContentLoaded.load()) {
                bool doUpdate;
                if (smooth)
                    doUpdate = !mUpdatedSinceDraw || double(int32_t(0.75 * frame)) <= mPendingTime;
                else if (mUpdatedSinceDraw && mContentLoaded.load())
                    // The last update is drawn before the next one starts, unless the loop is a
                    // whole step behind: then frames are left out to catch up.
                    doUpdate = 2.0 * frame <= mPendingTime;
                else
                    doUpdate = frame <= mPendingTime;
                // With v-sync timing, the first update after a draw is always due, and a further
                // one needs about three quarters of a frame pending: 12 ms at 60 Hz. With plain
                // timing and a 10 ms step, the first needs 10 ms pending and a second before
                // drawing needs 20 ms.
                if (doUpdate) {
                    if (mTimeScale == 1.0) {
                        ++mUpdatesThisSecond;
                        // The right side is one second's worth of updates, rounded up: 100 for a
                        // 10 ms step. If they took 800 ms or less, the presents are not pacing the
                        // loop, and three such runs in a row turn v-sync timing off. A slower run
                        // starts the count again.
                        if (mUpdatesThisSecond >= (mUpdateStep + 999) / mUpdateStep) {
                            if (now - mFastSecondStart <= 800u) {
                                ++mFastSecondCount;
                                if (mFastSecondCount >= 3)
                                    mSmoothUpdatesDropped = true;
                            } else {
                                mFastSecondCount = 0;
                            }
                            mFastSecondStart = now;
                            mUpdatesThisSecond = 0;
                        }
                    }
                    // When UpdateTick declines because the system is idle, the state stays at 1
                    // and the frame's completion is skipped.
                    if (UpdateTick())
                        mLoopState = 2;
                    mUpdatedSinceDraw = true;
                    didSomething = true;
                }
            }
        } else if (mLoopState == 2) {
            mLoopState = 3;
            // The update from state 1 already counts as one, hence the minus 1. With a fraction of
            // 1.667 the remainder runs 0.667, 1.333, 1.0, so the second and third frames each get
            // one extra update: five updates in three frames, or 100 a second at 60 Hz.
            mStepFraction = mStepFraction + fraction - 1.0;
            FlushDeletedWidgets();
            while (mStepFraction >= 1.0) {
                ++mUpdatesInARow;
                if (!UpdateTick())
                    break;
                FlushDeletedWidgets();
                mStepFraction -= 1.0;
            }
            UpdateFrameFraction(float(fraction));
            FlushDeletedWidgets();
            if (smooth) {
                // Takes off slightly more than one frame and never goes below zero: 18 ms pending
                // at 60 Hz leaves about 1.13 ms.
                const double left = mPendingTime - frame - double(0.2f);
                mPendingTime = left > 0.0 ? left : 0.0;
            } else {
                // The rest is carried over, so no time is lost between updates: 25 ms pending with
                // a 10 ms frame leaves 15 ms.
                mPendingTime -= frame;
            }
            // During the block set by ResetFrameTimer the remainder is dropped, so a long pause is
            // not followed by a burst of updates.
            if (mCatchUpBlock > 0)
                mPendingTime = 0.0;
            didSomething = true;
        }

        // No update was due, so the round ends: a finished update gets drawn, otherwise the loop
        // sleeps until the next is due. With a 10 ms frame and 4 ms pending that is 6 ms.
        if (!didSomething) {
            mLoopState = 3;
            mUpdatesInARow = 0;
            if (mUpdatedSinceDraw) {
                DrawFrame();
            } else {
                const int32_t wait = int32_t(frame - mPendingTime);
                if (wait > 0) {
                    // A caller that forbids sleeping gets false instead, meaning there is nothing
                    // to do yet.
                    if (!allowSleep)
                        return false;
                    ++mSleepCount;
                    plat::SleepMs(uint32_t(wait));
                    slept += wait;
                }
            }
        }

        if (mLoadingInProgress.load()) {
            const int32_t busy = int32_t(plat::TickCount() - now) - slept;
            // While content loads, the loop leaves the processor to the loading thread for twice
            // the time it was busy itself, less what it already slept, up to 250 ms. 30 ms of work
            // without sleep gives a 60 ms pause; 1 ms of work after 6 ms of sleep gives none.
            const int32_t yield = std::min(2 * busy - slept, 250);
            if (yield >= 0) {
                if (!allowSleep)
                    return false;
                plat::SleepMs(uint32_t(yield));
            }
        }
    }

    FlushDeletedWidgets();
    return true;
}

// Adds the time since the previous call to mPendingTime, which FrameStep spends on updates. Plain
// timing calls it on each step, while v-sync timing relies on the call after a present in
// DrawFrame.
void AppBase::AccumulateElapsedTime()
{
    const uint32_t now = plat::TickCount();
    // Zero means there was no earlier reading, so the first call merely sets the starting point.
    if (mLastElapsedCheck != 0) {
        const int32_t delta = int32_t(now - mLastElapsedCheck);
        const double sum = delta + mPendingTime;
        // The cap limits catching up after a stall: at a 10 ms step at most 20 updates can be
        // owed.
        mPendingTime = sum >= 200.0 ? 200.0 : sum;
        if (mCatchUpBlock > 0)
            mCatchUpBlock = std::max(mCatchUpBlock - delta, 0);
    }
    mLastElapsedCheck = now;
}

// Forgets the time owed so far. With blockCatchUp, FrameStep also drops leftover time for the next
// 1000 ms of measured time.
void AppBase::ResetFrameTimer(bool blockCatchUp)
{
    mLastElapsedCheck = plat::TickCount();
    mPendingTime = 0.0;
    if (blockCatchUp)
        mCatchUpBlock = 1000;
}

bool AppBase::UpdateTick()
{
    if (gSystemScreensaverIdle)
        return false;
    ShowPendingLoadingError();
    // Runs once, on the loop's thread, after the loading thread has finished. mContentLoaded is
    // set before the hook, so a nested tick started from the hook does not run it again.
    if (mLoadingThreadFinished.load() && !mContentLoaded.load()) {
        plat::SetCurrentThreadPriority(plat::ThreadPriority::Normal);
        mContentLoaded.store(true);
        mLoadingInProgress.store(false);
        OnContentLoaded();
    }
    UpdateFrames();
    return true;
}

void AppBase::UpdateFrames()
{
    // Raised first, because SendScriptedKeys derives its position from the new count and
    // UpdateStep detects an update by the change.
    ++mUpdateCount;
    SendScriptedKeys();
    // A minimised program leaves its widgets untouched, but the music and the clean-up of shared
    // images go on.
    if (!mMinimised && mWidgetManager)
        mWidgetManager->UpdateFrame();
    if (mMusicInterface)
        mMusicInterface->Update();
    CleanSharedImages();
}

void AppBase::DumpPresentedFrame()
{
    if (mDumpFramesFolder.empty())
        return;
    std::error_code ignored;
    std::filesystem::create_directories(mDumpFramesFolder, ignored);
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", int(mDumpedFrames));
    const std::string path = (std::filesystem::path(mDumpFramesFolder) / name).string();
    // The number advances only after a successful save, so the files are numbered without gaps and
    // a failed number is tried again at the next present.
    if (SaveScreenImage(path))
        ++mDumpedFrames;
    else
        TraceToFile("The frame could not be written to " + path);
}

void AppBase::SendScriptedKeys()
{
    if (mScriptedKeys.empty() || !mMainWindow || mUpdateCount < 10 || mUpdateCount % 10 != 0)
        return;
    // One chord is sent every tenth update: the first at update 10 and the third at update 30.
    // Once the list is used up, nothing more is sent.
    const size_t index = size_t(mUpdateCount / 10 - 1);
    if (index >= mScriptedKeys.size())
        return;
    // The messages are posted to the window's queue, so they take the same path as the other
    // queued messages.
    for (const plat::WindowMessage& message : plat::KeyChordMessages(mScriptedKeys[index], mMainWindow->GetHandle()))
        mMainWindow->PostMessage(message.message, message.wParam, message.lParam);
}

void AppBase::UpdateFrameFraction(float fraction)
{
    if (mSmoothUpdates && !mMinimised && mWidgetManager)
        mWidgetManager->UpdateFrameFraction(fraction);
}

// Notes the widget together with the step depth at which it was given up. Null is ignored.
void AppBase::DeferDelete(Widget* widget)
{
    if (widget)
        mDeferredDeletions.emplace_back(mUpdateDepth, widget);
}

void AppBase::FlushDeletedWidgets()
{
    for (auto it = mDeferredDeletions.begin(); it != mDeferredDeletions.end();) {
        // Entries from an outer step are kept. If a handler at depth 1 gives up a widget and then
        // runs a nested loop, the flush at depth 2 leaves that widget alone, as the handler below
        // on the stack may still be using it.
        if (it->first >= mUpdateDepth) {
            Widget* widget = it->second;
            // The entry leaves the list before the delete, so the list does not hold a pointer to
            // a widget being destroyed.
            it = mDeferredDeletions.erase(it);
            delete widget;
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing and presenting

bool AppBase::DrawFrame()
{
    if (gSurfaceLost) {
        Redraw(nullptr);
        mUpdatedSinceDraw = false;
        mLastDrawSkipped = true;
        return false;
    }

    if (mOverlayShown) {
        if (mOverlayMode == 0)
            DrawFpsOverlay();
        else if (mWidgetManager)
            DrawMouseOverlay(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
    }

    const uint32_t now = plat::TickCount();
    // The check stands before the idle test below, because it is also what clears the idle flag;
    // after an earlier return the program would not wake up.
    if (now - gLastScreensaverLook > 1000u) {
        gLastScreensaverLook = now;
        CheckSystemScreensaver(now);
    }
    if (gSystemScreensaverIdle) {
        mUpdatedSinceDraw = false;
        mLastDrawSkipped = true;
        return false;
    }

    // While this is set Redraw returns at once, so a half-drawn tree is not presented.
    mDrawingTheTree = true;
    const bool drawn = mWidgetManager ? mWidgetManager->DrawFrame() : false;
    mDrawingTheTree = false;

    // Skips the present if nothing was drawn, the cursor image is unchanged and the last present
    // began less than a second ago, so a still picture is nevertheless sent about once a second.
    // It also skips if the next present is not due yet; the signed difference keeps that
    // comparison right when the tick count wraps.
    if ((!drawn && now - mLastPresentStart < 1000u && !mCursorImageChanged) ||
        int32_t(now - mNextPresentTime.load()) < 0) {
        mUpdatedSinceDraw = false;
        mLastDrawSkipped = true;
        return false;
    }

    mLastDrawSkipped = false;
    mDrawCount.fetch_add(1);
    const uint32_t t1 = plat::TickCount();
    mTotalDrawTime += int32_t(t1 - now);
    if (mOverlayShown)
        DrawOverlayOnScreen();

    if (mWaitForVSync && mWindowedNow && mSoftVSyncWait && mDisplay) {
        // Waits out the rest of the display's frame by sleeping: with a 16 ms frame and 5 ms gone
        // since the last present began, it sleeps 11 ms.
        const uint32_t sinceLast = plat::TickCount() - mLastPresentStart;
        const uint32_t interval = uint32_t(mDisplay->mMillisecondsPerFrame);
        if (sinceLast < interval)
            plat::SleepMs(interval - sinceLast);
    }

    const uint32_t t2 = plat::TickCount();
    mLastPresentStart = t2;
    // Tells Redraw that this is the loop's own frame, for which sending the changes is enough.
    mPresentingFrame = true;
    Redraw(nullptr);
    mPresentingFrame = false;
    DumpPresentedFrame();
    AccumulateElapsedTime();
    const uint32_t t3 = plat::TickCount();
    mLastPresentTime = int32_t(t3 - t2);

    if (mLoadingThreadStarted.load() && !mLoadingThreadFinished.load()) {
        // While content loads, presents are spaced at least 50 ms apart, which leaves more time
        // for loading. A frame that took 10 ms counts as 15, so the next slot is 50 ms after the
        // previous one; a slot already past becomes the present moment.
        const int32_t d = std::max(int32_t(t3 - now), 15);
        uint32_t next = mNextPresentTime.load() + uint32_t(d + 35);
        if (int32_t(next - t3) <= 0)
            next = t3;
        mNextPresentTime.store(next);
    } else {
        mNextPresentTime.store(t3);
    }

    mUpdatedSinceDraw = false;
    mCursorImageChanged = false;
    return true;
}

// Puts the drawn picture on the screen. When that fails it marks the surface as lost and tries to
// rebuild the display; the picture itself then appears with a later call.
void AppBase::Redraw(const Rect* rect)
{
    if (mDrawingTheTree || mShuttingDown.load() || gSystemScreensaverIdle || !mDisplay)
        return;
    // The loop's frames send the window only what changed; other presents (a window to repaint, a
    // lost surface) send everything.
    const bool presented = rect == nullptr && mPresentingFrame ? mDisplay->RedrawChanges() : mDisplay->Redraw(rect);
    if (presented) {
        if (gSurfaceLost) {
            gSurfaceLost = false;
            // Back to zero, so that a later loss need not wait for the one-second interval.
            gLastDisplayReinit = 0;
        }
        return;
    }

    gD3DBeginSceneFailed = false;
    gSurfaceLost = true;
    const uint32_t tick = plat::TickCount();
    const bool windowMinimised = mMainWindow && mMainWindow->IsMinimised();
    // An active program tries to rebuild at each call. An inactive one tries only in a window and
    // at most once a second, and a minimised one waits.
    if ((mActive || (tick - gLastDisplayReinit > 1000u && mWindowedNow)) && !windowMinimised && !mMinimised) {
        gLastDisplayReinit = tick;
        // The old screen image must not be used while the display is being set up; the new one is
        // handed over after success.
        if (mWidgetManager)
            mWidgetManager->mScreenImage = nullptr;

        int desktopWidth = 0, desktopHeight = 0;
        if (mMainWindow)
            mMainWindow->GetFullScreenClientSize(desktopWidth, desktopHeight);
        // A window as wide or as high as the desktop's usable area is switched to full screen
        // instead of being rebuilt. A 1024x768 program on a 1024x740 area qualifies by both
        // measures.
        if (mMainWindow && (mWidth >= desktopWidth || mHeight >= desktopHeight) && mWindowedRequested) {
            if (!mModeFallbackTaken) {
                mDepthFallbackTaken = true;
                SetWindowedMode(false);
            } else {
                ShowFatalError(GetString("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
                Shutdown();
            }
            return;
        }

        const int result = InitDisplay();
        if (mWindowedRequested && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
            if (mActive) {
                SetWindowedMode(false);
                mDepthFallbackTaken = true;
            }
        } else if (result == DDInterface::RESULT_3D_FAIL) {
            Set3DAcceleration(false, true);
        } else if (result == DDInterface::RESULT_OK) {
            // The new display starts without a picture, so the storage options are applied to the
            // images again, the tree gets the new screen image and all of it is marked for
            // redrawing.
            ApplyImageStorageOptions();
            if (mWidgetManager) {
                mWidgetManager->mScreenImage = mDisplay->GetScreenImage();
                mWidgetManager->InvalidateTree();
            }
        }
    }
}

void AppBase::CheckSystemScreensaver(uint32_t now)
{
    // In full screen, or when the program is itself the screensaver, the system's screensaver is
    // not tracked.
    if (mScreensaverMode || !mWindowedNow)
        return;
    if (now - gLastScreensaverSettingsRead > 10000u) {
        gLastScreensaverSettingsRead = now;
        int timeout = 0;
        bool active = false;
        plat::GetScreenSaverSettings(timeout, active);
        gSystemScreensaverActive = active;
        // The program goes idle two seconds ahead of the system's timeout, but not before one
        // second: a timeout of 60 gives 58000 ms, and 0 gives 1000 ms.
        gScreensaverThreshold = uint32_t(std::max(timeout - 2, 1)) * 1000u;
        if (!active)
            gSystemScreensaverIdle = false;
    }
    uint32_t lastInput = 0;
    // An input tick later than now is cut to now; otherwise the unsigned idle time below would
    // wrap to a huge value and look like a long rest.
    if (plat::GetLastInputTick(lastInput))
        mLastInputTick = int32_t(lastInput - now) > 0 ? now : lastInput;
    if (gSystemScreensaverActive) {
        const uint32_t idle = now - mLastInputTick;
        if (gSystemScreensaverIdle) {
            // Waking needs both recent input and a screensaver that is no longer running. The tree
            // is then redrawn in full, as nothing was drawn in the meantime.
            if (!plat::IsScreenSaverRunning() && idle < gScreensaverThreshold) {
                gSystemScreensaverIdle = false;
                if (mWidgetManager)
                    mWidgetManager->InvalidateTree();
            }
        } else if (idle > gScreensaverThreshold) {
            gSystemScreensaverIdle = true;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Loading thread

void AppBase::StartLoadingThread()
{
    // Loading starts once; the flag is not cleared again here.
    if (mLoadingThreadStarted.load())
        return;
    // Set before the thread exists, so FrameStep yields time to it from the start.
    mLoadingInProgress.store(true);
    plat::SetCurrentThreadPriority(plat::ThreadPriority::Normal);
    mLoadingThreadStarted.store(true);
    mLoadingThread = std::thread([this] {
        plat::CrashThreadGuard crashGuard;
        plat::SetCurrentThreadPriority(plat::ThreadPriority::BelowNormal);
        try {
            LoadContent();
        } catch (const ResourceManagerException& error) {
            // A resource the content needs is missing: the main thread shows it and ends the program.
            ReportLoadingError(error.mText, true, kLoadErrorExitCode);
        }
        plat::DebugOutput(FormatString("Resource Loading Time: %d\r\n", int32_t(plat::TickCount() - mStartTick)));
        // Stored last, also after a caught error, so that by the time UpdateTick sees it the
        // content or the error report is in place.
        mLoadingThreadFinished.store(true);
    });
}

void AppBase::WaitForLoadingThread()
{
    // A thread cannot join itself, so a call from the loading thread returns at once.
    if (mLoadingThread.joinable() && mLoadingThread.get_id() != std::this_thread::get_id())
        mLoadingThread.join();
}

double AppBase::GetLoadingProgress()
{
    if (mContentLoaded.load())
        return 1.0;
    if (!mLoadingThreadStarted.load())
        return 0.0;
    // Before any tasks are counted the progress is 0, which also avoids dividing by zero. With 30
    // of 120 tasks done it is 0.25, and surplus finished tasks cannot push it above 1.
    const int32_t count = mLoadingTaskCount.load();
    if (count <= 0)
        return 0.0;
    return std::min(1.0, double(mLoadingTasksDone.load()) / double(count));
}

// Hands an error from the loading thread to the loop, which shows it at its next tick. The flag is
// raised under the lock, after the entry is in the list.
void AppBase::ReportLoadingError(const std::string& text, bool endProgram, int exitCode)
{
    std::lock_guard<std::mutex> lock(mLoadingErrorLock);
    mLoadingErrors.push_back(LoadingError{text, endProgram, exitCode});
    mHasLoadingErrors.store(true);
}

void AppBase::ShowPendingLoadingError()
{
    // The atomic flag spares each tick the lock when there is nothing to show.
    if (!mHasLoadingErrors.load())
        return;
    std::vector<LoadingError> errors;
    {
        std::lock_guard<std::mutex> lock(mLoadingErrorLock);
        // The list is taken over in one swap, so the lock is not held while a message box waits
        // for the user and the loading thread can go on reporting.
        errors.swap(mLoadingErrors);
        mHasLoadingErrors.store(false);
    }
    for (const LoadingError& error : errors) {
        // An error that was handed over twice (shown, then found fatal) is shown once.
        if (!SameErrorText(error.text, mLastErrorShown))
            ShowFatalError(error.text);
        if (error.endProgram)
            ExitProgram(error.exitCode);
    }
}

// Shows the error unless the same text was the last one shown, then ends the program with the load
// error's exit code.
void AppBase::EndWithLoadError(const std::string& text)
{
    if (!SameErrorText(text, mLastErrorShown))
        ShowFatalError(text);
    ExitProgram(kLoadErrorExitCode);
    std::abort(); // ExitProgram does not return; a test's override might
}

// ---------------------------------------------------------------------------------------------
// Cursor thread

void AppBase::StartCursorThread()
{
    if (mCursorThreadRunning.load())
        return;
    // mCursorThread must not be joinable when it is assigned below: assigning to a joinable
    // std::thread terminates the program.
    CursorThreadStopAndJoin();
    // Raised before the thread starts, so a second call in the meantime does not start another
    // one.
    mCursorThreadRunning.store(true);
    plat::SetCurrentThreadPriority(plat::ThreadPriority::Normal);
    mCursorThread = std::thread([this] {
        plat::CrashThreadGuard crashGuard;
        CursorThreadProc();
    });
}

// Looks at the mouse about every 10 ms, so the cursor keeps moving while the main loop is busy
// with a long update or drawing.
void AppBase::CursorThreadProc()
{
    plat::SetCurrentThreadPriority(plat::ThreadPriority::Normal);
    int lastX = 0;
    int lastY = 0;
    while (!mShuttingDown.load()) {
        int x = 0, y = 0;
        if (mMainWindow)
            mMainWindow->GetMousePosition(x, y);
        if (mDisplay) {
            // After the first drawn frame the display's own record of the cursor counts, since the
            // main loop may have moved it too.
            if (mDrawCount.load() != 0) {
                lastX = mDisplay->mCursorX.load();
                lastY = mDisplay->mCursorY.load();
            }
            if (x != lastX || y != lastY) {
                const uint32_t sincePresent = plat::TickCount() - mNextPresentTime.load();
                // If the main loop has not presented for more than a frame plus 5 ms, 21 ms for a
                // 16 ms frame, this thread moves the cursor itself. The difference is unsigned, so
                // a present time still in the future, as during loading, gives a huge value and
                // leads here too. Otherwise the new position is only stored in the display.
                if (sincePresent > uint32_t(mDisplay->mMillisecondsPerFrame + 5)) {
                    mDisplay->SetCursorPos(x, y);
                    lastX = x;
                    lastY = y;
                } else {
                    mDisplay->mCursorNewX.store(x);
                    mDisplay->mCursorNewY.store(y);
                }
            }
        }
        plat::SleepMs(10);
    }
    // Lets StartCursorThread start a new thread once this one is ending.
    mCursorThreadRunning.store(false);
}

} // namespace Kit
