// One timed state of an NStateMachine: an id above 0 with its remaining and full duration.
#pragma once

#include <cstdint>

namespace Kit {

class NState
{
public:
    NState() = default;
    virtual ~NState() = default;

    // remaining = duration; not endless; an id of 0 (no state) is always marked started.
    void Set(int32_t id, int32_t duration, bool paused, bool started);
    // No state.
    void Reset() { Set(0, 0, false, true); }
    // Counts dt off the remaining time (never below 0); an endless state does not tick.
    void Tick(int32_t dt);
    bool HasState() const { return id > 0; }
    bool IsExpired() const { return remaining <= 0; }
    void Assign(const NState& other);
    // Share of the duration that has passed; 0 for a duration of 0.
    float GetProgress() const;

    int32_t id = 0;
    int32_t remaining = 0;
    int32_t duration = 0;
    bool paused = false;
    bool started = false;
    bool endless = false;
};

} // namespace Kit
