#include "tavro/NStateMachine.h"

namespace Kit {

NStateMachine::NStateMachine()
{
    current.Set(0, 0, false, false);
    next.Set(0, 0, false, false);
}

void NStateMachine::SetState(int32_t id, int32_t durationMs)
{
    if (durationMs == -1) {
        next.Set(id, 100, false, false);
        next.endless = true;
    } else {
        next.Set(id, durationMs, false, false);
    }
    if (current.HasState()) {
        // A request made by the receiver inside this call rewrites `next`; the latest one is taken.
        if (receiver->CanChangeState(&current, &next)) current.Assign(next);
    } else {
        current.Assign(next);
    }
}

void NStateMachine::Update(int32_t dt)
{
    if (!stopPending && current.HasState()) {
        if (!current.started) {
            current.started = true;
            receiver->OnStateEnter(&current);
        }
        // A state requested inside OnStateEnter is not started yet: it waits for the next update.
        if (current.started) {
            if (current.IsExpired()) {
                receiver->OnStateFinished(&current);
                if (current.IsExpired()) {
                    current.Reset();
                    receiver->OnStateEnter(&current);
                }
            } else if (!current.paused) {
                current.Tick(dt);
            }
        }
    }
    if (stopPending) {
        stopPending = false;
        current.Reset();
    }
}

void NStateMachine::Stop()
{
    current.Reset();
    stopPending = true;
}

void NStateMachine::Clear()
{
    current.Reset();
    stopPending = false;
}

float NStateMachine::GetProgress() const
{
    if (!current.HasState()) return 0.0f;
    return current.GetProgress();
}

} // namespace Kit
