// The profiler and the time-stamp counter's rate.
#include "duzeze/appframework/app/Profiler.h"

#include "duzeze/appframework/app/ProgramGlobals.h"
#include "duzeze/appframework/core/Common.h"

#include "platform/sys/Clock.h"
#include "platform/sys/Counters.h"

namespace Kit {
namespace {

// Times named sections by queuing start and stop events with time-stamp counts and folding them
// later into one record per name. Queuing is a plain append; the map lookups wait for
// ProcessEvents, whose own cost is added up as overhead. Start must come before a run and Stop
// after it, since Stop turns counts into the milliseconds GetReport prints. All of this works on
// the shared gProfilerState, while the counter rate is cached separately and survives from run to
// run.
int64_t gCPUSpeed = 0;

} // namespace

bool ProfileNameLess::operator()(const std::string& a, const std::string& b) const
{
    return StringCompareNoCase(a, b) < 0;
}

int64_t MeasureCPUSpeed()
{
    plat::ScopedHighPriority priority;
    const uint64_t frequency = plat::PerformanceFrequency();
    if (frequency == 0)
        return 0;
    // A hundredth of a second is timed, hence the factor 100 below: 30,000,000 counts in that
    // window give 3,000,000,000 per second.
    const uint64_t target = plat::PerformanceCounter() + frequency / 100;
    const uint64_t first = plat::ReadTimeStampCounter();
    while (plat::PerformanceCounter() < target) {
    }
    const uint64_t second = plat::ReadTimeStampCounter();
    return int64_t((second - first) * 100u);
}

int64_t GetCPUSpeed()
{
    if (gCPUSpeed <= 0) {
        gCPUSpeed = MeasureCPUSpeed();
        // The floor of 1 keeps Stop's divisor above zero and, being positive, stops a failed
        // measurement from being repeated on each call.
        if (gCPUSpeed < 1)
            gCPUSpeed = 1;
    }
    return gCPUSpeed;
}

namespace detail {
void SetCachedCPUSpeed(int64_t speed) { gCPUSpeed = speed; }
} // namespace detail

void Profiler::Start(bool paused)
{
    ProfilerState& state = gProfilerState;
    state.records.clear();
    state.pending.clear();
    state.overhead = 0;
    if (!paused)
        state.active = true;
    state.startStamp = plat::ReadTimeStampCounter();
}

void Profiler::Stop()
{
    ProfilerState& state = gProfilerState;
    const uint64_t now = plat::ReadTimeStampCounter();
    ProcessEvents();
    state.active = false;
    const double speed = double(GetCPUSpeed());
    state.totalTime = double(now - state.startStamp - state.overhead) * 1000.0 / speed;
    for (auto& [name, record] : state.records) {
        // At 3,000,000,000 counts per second, 6,000,000 counts become 2 ms. The longest time is
        // converted in place, so it holds counts before this loop and milliseconds after it.
        record.totalMs = double(record.totalCounts) * 1000.0 / speed;
        record.longest = record.longest * 1000.0 / speed;
    }
}

bool Profiler::IsActive() { return gProfilerState.active; }

std::string Profiler::GetReport()
{
    const ProfilerState& state = gProfilerState;
    std::string report = FormatString("Total Time: %.2f\n", state.totalTime);
    for (const auto& [name, record] : state.records) {
        const double share = record.totalMs / state.totalTime * 100.0;
        const double average = record.totalMs / record.calls;
        // The doubled percent sign prints a literal one before the share, as in "%25.00 time".
        report += FormatString("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", name.c_str(),
                               record.calls, share, record.totalMs, average, record.longest);
    }
    return report;
}

void Profiler::AddEvent(const ProfileEvent& event) { gProfilerState.pending.push_back(event); }

void Profiler::ProcessEvents()
{
    ProfilerState& state = gProfilerState;
    const uint64_t begin = plat::ReadTimeStampCounter();
    for (const ProfileEvent& event : state.pending)
        ProcessEvent(event);
    // Emptied so that the next call doesn't count the same events again.
    state.pending.clear();
    state.overhead += plat::ReadTimeStampCounter() - begin;
}

void Profiler::ProcessEvent(const ProfileEvent& event)
{
    ProfilerState& state = gProfilerState;
    const std::string name = event.name ? event.name : "";
    if (event.isStart) {
        ProfileRecord& record = state.records[name];
        ++record.calls;
        // Only the outermost start sets the stamp, so nested or recursive entries aren't timed
        // twice. Starts at 100 and 150 with stops at 180 and 300 give two calls but a single span
        // of 200.
        if (++record.depth == 1)
            record.sectionStart = int64_t(event.stamp);
        return;
    }
    auto it = state.records.find(name);
    // A stop whose name has no record yet, such as one started before the records were cleared, is
    // dropped.
    if (it == state.records.end())
        return;
    ProfileRecord& record = it->second;
    if (--record.depth == 0) {
        const int64_t delta = int64_t(event.stamp) - record.sectionStart;
        record.totalCounts += delta;
        if (double(delta) > record.longest)
            record.longest = double(delta);
    }
}

} // namespace Kit
