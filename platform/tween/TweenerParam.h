// A tween's parameter set: its timing, its easing and the float values it moves to their targets.
#pragma once

#include "platform/tween/Easing.h"

#include <string>
#include <vector>

namespace tween {

// One animated value: the float it moves, the value it had when the tween was added, its target.
struct TweenerProperty
{
    float* ptr = nullptr;
    float initialValue = 0.0f;
    float finalValue = 0.0f;
};

// What a tween does, kept by its owner and copied into the tween manager when added. Times are in the
// milliseconds the owner steps its manager by.
class TweenerParam
{
public:
    TweenerParam() = default;
    TweenerParam(float durationMs, int transition = LINEAR, int equation = EASE_OUT, float delayMs = 0.0f);

    // Adds a value to animate towards finalValue. Its start is taken when the tween is added.
    void AddProperty(float* ptr, float finalValue);
    void ClearProperties() { properties.clear(); }

    // Equal when duration, transition, equation, name and every property's start and target agree
    // (neither the delay nor the animated addresses count). Owners recognise their finished tween so.
    bool operator==(const TweenerParam& other) const;

    float duration = 0.0f;
    int transition = LINEAR;
    int equation = EASE_OUT;
    float delay = 0.0f;
    std::string name;
    std::vector<TweenerProperty> properties;
};

} // namespace tween
