// Runs one timed state at a time for an IStatesReceiver; time advances only through Update.
#pragma once

#include "tavro/IStatesReceiver.h"
#include "tavro/NState.h"

#include <cstdint>

namespace Kit {

class NStateMachine
{
public:
    NStateMachine();
    virtual ~NStateMachine() = default;

    // The owner (not owned); it must be set before a request meets a running state and before an
    // update finds one.
    void SetReceiver(IStatesReceiver* owner) { receiver = owner; }
    // Requests a state of `durationMs` (-1: endless). A running state is asked to give way through
    // CanChangeState; the new state is entered at the next Update and is never paused.
    void SetState(int32_t id, int32_t durationMs);
    void Update(int32_t dt);
    // Ends the state; the next Update only ends the stop (a state requested before it is dropped).
    void Stop();
    // Ends the state without that effect on the next Update.
    void Clear();
    void SetPaused(bool paused) { current.paused = paused; }
    // 0 without a state (an endless state also reports 0).
    float GetProgress() const;

    const NState& GetCurrent() const { return current; }
    int32_t GetStateId() const { return current.id; }

private:
    bool stopPending = false;
    NState current;
    NState next; // scratch for the requested state
    IStatesReceiver* receiver = nullptr;
};

} // namespace Kit
