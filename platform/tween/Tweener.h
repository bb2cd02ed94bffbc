// The tween manager: steps the tweens added to it and tells its listeners when they start, step and end.
#pragma once

#include "platform/tween/TweenerListener.h"
#include "platform/tween/TweenerParam.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace tween {

// Owners step it with their elapsed milliseconds; nothing runs by itself. Main thread only.
//
// One step, for each tween in the order added:
//  1. a tween whose time passed its duration in an earlier step completes: its values are set to their
//     targets, it leaves the manager, and then the listeners get OnTweenComplete with a copy of it;
//  2. otherwise the listeners get OnTweenStart (first step only), then OnTweenStep;
//  3. its time advances by the elapsed milliseconds. While it waits out its delay nothing moves; once
//     its time exceeds the delay the time starts again at 0. Afterwards every value is eased from its
//     start to its target with the time capped at the duration.
// So a 500 ms tween stepped by 10 ms reaches its targets in step 50, holds them in step 51 (its time is
// now past the duration) and completes in step 52; a tween of duration 0 jumps to its targets in its
// first step and completes in the second (also when stepped by 0 ms).
//
// Listeners may add, remove or clear tweens during a step. The step walks the tweens present when it
// began: one removed meanwhile gets no further notice, one added meanwhile starts with the next step.
class Tweener
{
public:
    Tweener();
    ~Tweener();
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;

    // Takes the current value of every animated float as its start, in param itself and in the copy
    // the manager keeps, and starts the copy with the next step.
    void AddTween(TweenerParam& param);
    // Removes the first tween equal to param (TweenerParam's equality); nothing when there is none.
    void RemoveTween(const TweenerParam& param);
    void RemoveAllTweens();
    // Advances every tween by elapsedMs (a negative time counts as 0).
    void Step(int elapsedMs);

    // Listeners are told in the order added; adding one twice has no effect. Not owned.
    void AddListener(TweenerListener* listener);
    void RemoveListener(TweenerListener* listener);

    size_t GetTweenCount() const { return mTweens.size(); }
    bool HasTween(const TweenerParam& param) const;

private:
    struct Entry
    {
        TweenerParam param;
        double time = 0.0;
        bool started = false;
        bool waiting = false;
        bool eased = false;
        bool removed = false;
    };
    using EntryPtr = std::shared_ptr<Entry>;

    void StepEntry(Entry& entry, int elapsedMs);
    void Complete(Entry& entry);
    void Detach(Entry& entry);
    template <class Call> void Notify(Call call);

    std::vector<EntryPtr> mTweens;
    std::vector<TweenerListener*> mListeners;
    std::vector<EntryPtr> mScratch; // the step's list of tweens, kept to save allocations
    int mNotifyDepth = 0;
};

} // namespace tween
