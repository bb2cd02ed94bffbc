/*
 * Holds the countdown of one state and turns it into a share of progress.
 */
#include "tavro/NState.h"

namespace Kit {

void NState::Set(int32_t newId, int32_t newDuration, bool isPaused, bool isStarted)
{
    id = newId;
    remaining = duration = newDuration;
    paused = isPaused;
    started = newId == 0 ? true : isStarted;
    endless = false;
}

void NState::Tick(int32_t dt)
{
    if (endless) return;
    remaining -= dt;
    if (remaining < 0) remaining = 0;
}

void NState::Assign(const NState& other)
{
    id = other.id;
    duration = other.duration;
    remaining = other.remaining;
    started = other.started;
    paused = other.paused;
    endless = other.endless;
}

float NState::GetProgress() const
{
    if (duration == 0) return 0.0f;
    // Converted before dividing, as an integer division would give 0 until the end: duration 200
    // with 50 remaining gives 0.75.
    return float(duration - remaining) / float(duration);
}

} // namespace Kit
