// The owner of an NStateMachine: told when states begin and run out, asked before a state is replaced.
#pragma once

namespace Kit {

class NState;

class IStatesReceiver
{
public:
    virtual ~IStatesReceiver() = default;
    // A state began; also called with the empty state (id 0) when one ran out and nothing followed.
    virtual void OnStateEnter(NState* state) = 0;
    // The state's time ran out.
    virtual void OnStateFinished(NState* state) = 0;
    // Whether `requested` may replace `current` now.
    virtual bool CanChangeState(NState* current, NState* requested) = 0;
};

} // namespace Kit
