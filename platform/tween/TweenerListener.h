// What a tween manager tells its listeners about the tweens it steps.
#pragma once

namespace tween {

class TweenerParam;

// Implemented by owners of a tween manager. The manager calls these from inside its step; a handler
// may add, remove or clear tweens of the same manager. The default bodies do nothing.
class TweenerListener
{
public:
    virtual ~TweenerListener() = default;
    // The tween's first step, before its time starts to run (also for a tween that waits a delay).
    virtual void OnTweenStart(const TweenerParam& /*param*/) {}
    // Every step of the tween, before its time advances: the values are those of the previous step.
    virtual void OnTweenStep(const TweenerParam& /*param*/) {}
    // The tween has finished: its values stand at their targets and it has left the manager.
    // param is a copy that compares equal to the owner's parameter set.
    virtual void OnTweenComplete(const TweenerParam& /*param*/) {}
};

} // namespace tween
