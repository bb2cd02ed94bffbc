// A pool of effects of one kind that is itself an effect: drawing, updating and stopping go to
// every pooled effect; it owns what it holds.
#pragma once

#include "tavro/effects/BaseEffect.h"

#include <vector>

namespace Kit {

template <class T>
class MultiEffects : public BaseEffect
{
public:
    MultiEffects() = default;
    ~MultiEffects() override { Clear(); }

    void Draw(Graphics* g, float x, float y) override
    {
        for (T* effect : effects)
            effect->Draw(g, x, y);
    }
    void Update(int elapsedMs) override
    {
        for (T* effect : effects)
            effect->Update(elapsedMs);
    }
    // Effects are started one by one by their users.
    void Start() override {}
    void Stop() override
    {
        for (T* effect : effects)
            effect->Stop();
    }
    // The first pooled effect that is not running, or a new one appended.
    T* Acquire()
    {
        for (T* effect : effects)
            if (!effect->mRunning) return effect;
        effects.push_back(new T());
        return effects.back();
    }
    // Deletes every pooled effect (null entries skipped).
    void Clear()
    {
        for (T* effect : effects)
            if (effect) delete effect;
        effects.clear();
    }

    std::vector<T*> effects;
};

} // namespace Kit
