// A small profiler of named sections over the time-stamp counter, with a text report, and the
// one-time measurement of the counter's rate.
#pragma once

#include "duzeze/appframework/app/ProfileEvent.h"
#include "duzeze/appframework/app/ProfileRecord.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kit {

// Time-stamp counts per second, measured over 10 ms of the performance counter with the thread's
// priority raised; 0 when the performance counter has no frequency.
int64_t MeasureCPUSpeed();
// The measured rate, measured on first use; a measurement below 1 is kept as 1.
int64_t GetCPUSpeed();

// Names compared without regard to case (the program's code page).
struct ProfileNameLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

// The profiler's program-wide state.
struct ProfilerState
{
    bool active = false;
    uint64_t startStamp = 0;
    uint64_t overhead = 0; // counts spent processing events
    double totalTime = 0.0; // milliseconds of the last run
    std::vector<ProfileEvent> pending;
    std::map<std::string, ProfileRecord, ProfileNameLess> records;
};

// Main thread only.
class Profiler
{
public:
    // Clears the records, the pending events and the overhead; active unless paused; the start
    // stamp is the counter now.
    static void Start(bool paused);
    // Processes the pending events, ends the run and turns counts into milliseconds.
    static void Stop();
    static bool IsActive();
    // "Total Time: %.2f\n", then a line per section in name order.
    static std::string GetReport();
    // Adds an event for the next processing.
    static void AddEvent(const ProfileEvent& event);
    static void ProcessEvents();
    static void ProcessEvent(const ProfileEvent& event);
};

namespace detail {
// Replaces the cached counter rate (0 makes the next GetCPUSpeed measure again).
void SetCachedCPUSpeed(int64_t speed);
} // namespace detail

} // namespace Kit
