// Helpers for the application-object tests: a fake clock installed for the test's life and an
// application that records what the loop does.
#pragma once

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/Widget.h"

#include "platform/sys/Clock.h"
#include "platform/sys/Excerpt.h"
#include "platform/sys/TextCodec.h"
#include "platform/win/MessageBox.h"

#include <string>
#include <vector>

namespace apptest {

// Installs a manual clock (starting well away from 0, which the loop reads as "no time yet").
struct FakeClock
{
    plat::ManualClock clock{uint64_t(5000000) * 1000u};
    FakeClock() { plat::SetClock(&clock); }
    ~FakeClock() { plat::SetClock(nullptr); }
    void AdvanceMs(uint64_t ms) { clock.AdvanceMs(ms); }
};

// A path below the per-user folder as a message quotes it, in UTF-8 (as a message box gets it).
inline std::string QuotedPath(const std::string& path)
{
    return plat::Cp1251ToUtf8(plat::ExcerptPathCp1251(path));
}

// Records every message box instead of showing it.
struct BoxRecorder
{
    std::vector<std::string> boxes;
    BoxRecorder()
    {
        plat::SetMessageBoxHandler([this](const std::string& caption, const std::string& text, unsigned) {
            boxes.push_back(caption + "|" + text);
            return plat::IDOK;
        });
    }
    ~BoxRecorder() { plat::SetMessageBoxHandler(nullptr); }
};

// A widget that wants to be drawn after every update.
class AlwaysDirtyWidget : public Kit::Widget
{
public:
    void OnUpdate() override { Invalidate(); }
};

// An application that records updates ('U') and frame decisions ('D', drawn or skipped) in order.
class LoopApp : public Kit::AppBase
{
public:
    std::string trace;
    int redrawCostMs = 0;
    int updateCostMs = 0;

    void UpdateFrames() override
    {
        AppBase::UpdateFrames();
        if (updateCostMs > 0)
            plat::GetClock().SleepMicros(uint64_t(updateCostMs) * 1000u);
        trace += 'U';
    }
    bool DrawFrame() override
    {
        trace += 'D';
        return AppBase::DrawFrame();
    }
    void Redraw(const Kit::Rect* rect) override
    {
        if (redrawCostMs > 0)
            plat::GetClock().SleepMicros(uint64_t(redrawCostMs) * 1000u);
        AppBase::Redraw(rect);
    }

    // Runs loop steps until the loop sleeps once more (or the step limit is reached).
    void StepUntilSleep(int maxSteps = 100000)
    {
        const int sleeps = mSleepCount;
        for (int i = 0; i < maxSteps && mSleepCount == sleeps; ++i)
            UpdateStep();
    }
    int CountUpdates() const
    {
        int n = 0;
        for (char c : trace)
            n += c == 'U' ? 1 : 0;
        return n;
    }
    // The longest run of updates with no frame decision between them.
    int LongestUpdateRun() const
    {
        int best = 0, run = 0;
        for (char c : trace) {
            run = c == 'U' ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    }
};

} // namespace apptest
