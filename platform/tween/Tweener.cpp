// The tween manager's step and its bookkeeping of tweens and listeners.
#include "platform/tween/Tweener.h"

#include <algorithm>
#include <utility>

namespace tween {

// Moves the floats that tweens point to and reports on them to listeners. AddTween stores a copy
// of the parameters in an entry, and Step hands each entry to StepEntry, which either eases its
// values or passes it to Complete. Handlers called through Notify can re-enter these methods, so a
// running step trusts an entry's removed flag rather than its presence in mTweens.
Tweener::Tweener() = default;
Tweener::~Tweener() = default;

void Tweener::AddTween(TweenerParam& param)
{
    // Starts are written into the caller's set before it is copied, because equality compares
    // them: the caller's set then still matches its entry.
    for (TweenerProperty& p : param.properties) {
        if (p.ptr) p.initialValue = *p.ptr;
    }
    auto entry = std::make_shared<Entry>();
    entry->param = param;
    entry->waiting = param.delay > 0.0f;
    mTweens.push_back(std::move(entry));
}

void Tweener::RemoveTween(const TweenerParam& param)
{
    for (const EntryPtr& e : mTweens) {
        if (e->param == param) {
            // Detach erases from the vector this loop walks, so the loop must end here.
            Detach(*e);
            return;
        }
    }
}

void Tweener::RemoveAllTweens()
{
    // A running step still holds these entries in its snapshot; the flag makes it skip them.
    for (const EntryPtr& e : mTweens)
        e->removed = true;
    mTweens.clear();
}

bool Tweener::HasTween(const TweenerParam& param) const
{
    return std::any_of(mTweens.begin(), mTweens.end(), [&](const EntryPtr& e) { return e->param == param; });
}

void Tweener::AddListener(TweenerListener* listener)
{
    if (listener && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void Tweener::RemoveListener(TweenerListener* listener)
{
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it == mListeners.end()) return;
    if (mNotifyDepth > 0)
        *it = nullptr; // a notification is walking the list; it is compacted when that ends
    else
        mListeners.erase(it);
}

template <class Call> void Tweener::Notify(Call call)
{
    ++mNotifyDepth;
    // Indexing with a fresh size survives a handler that adds a listener and reallocates the list;
    // the newcomer is told in this same round.
    for (size_t i = 0; i < mListeners.size(); ++i) {
        if (TweenerListener* l = mListeners[i]) call(*l);
    }
    // Only the outermost notification compacts, since erasing in a nested one would shift the
    // indices of those around it.
    if (--mNotifyDepth == 0) std::erase(mListeners, nullptr);
}

void Tweener::Detach(Entry& entry)
{
    entry.removed = true;
    // Found by address, as several entries may hold equal parameters.
    auto it =
        std::find_if(mTweens.begin(), mTweens.end(), [&](const EntryPtr& e) { return e.get() == &entry; });
    if (it != mTweens.end()) mTweens.erase(it);
}

void Tweener::Step(int elapsedMs)
{
    if (elapsedMs < 0) elapsedMs = 0;
    // Walk the tweens present now. The list holds them alive even when a handler removes them.
    std::vector<EntryPtr> snapshot = std::move(mScratch);
    // The move left mScratch empty, so a Step called from a handler builds a list of its own.
    snapshot.assign(mTweens.begin(), mTweens.end());
    for (const EntryPtr& e : snapshot) {
        if (!e->removed) StepEntry(*e, elapsedMs);
    }
    snapshot.clear();
    if (mScratch.capacity() < snapshot.capacity()) mScratch = std::move(snapshot);
}

void Tweener::StepEntry(Entry& entry, int elapsedMs)
{
    const double duration = std::max(0.0, double(entry.param.duration));
    // A tween of duration 0 has passed it once it has been eased, even by steps of 0 ms.
    if (!entry.waiting && (entry.time > duration || (duration <= 0.0 && entry.eased))) {
        Complete(entry);
        return;
    }
    if (!entry.started) {
        entry.started = true;
        Notify([&](TweenerListener& l) { l.OnTweenStart(entry.param); });
        if (entry.removed) return;
    }
    Notify([&](TweenerListener& l) { l.OnTweenStep(entry.param); });
    if (entry.removed) return;

    entry.time += elapsedMs;
    if (entry.waiting) {
        // Time beyond the delay is dropped: with a delay of 100 and steps of 30, the wait ends at
        // 120 and easing starts from 0, not 20.
        if (entry.time > double(entry.param.delay)) {
            entry.waiting = false;
            entry.time = 0.0;
        }
        return;
    }
    entry.eased = true;
    const TweenerParam& p = entry.param;
    // Only the copy is capped; entry.time runs on past the duration, which is what lets a later
    // step complete the tween.
    const float t = float(std::min(entry.time, duration));
    for (const TweenerProperty& prop : p.properties) {
        if (!prop.ptr) continue;
        if (duration <= 0.0)
            *prop.ptr = prop.finalValue;
        else
            *prop.ptr = Ease(p.transition, p.equation, t, prop.initialValue,
                             prop.finalValue - prop.initialValue, float(duration));
    }
}

void Tweener::Complete(Entry& entry)
{
    for (const TweenerProperty& prop : entry.param.properties) {
        if (prop.ptr) *prop.ptr = prop.finalValue;
    }
    const TweenerParam finished = entry.param;
    // Detached before the listeners hear of it, so a handler can add an equal tween without
    // finding the finished one.
    Detach(entry);
    Notify([&](TweenerListener& l) { l.OnTweenComplete(finished); });
}

} // namespace tween
