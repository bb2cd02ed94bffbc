// The tween parameter set and its value equality.
#include "platform/tween/TweenerParam.h"

namespace tween {

// Holds what a tween is to do and decides when two such sets count as the same tween.
TweenerParam::TweenerParam(float durationMs, int transition_, int equation_, float delayMs)
    : duration(durationMs), transition(transition_), equation(equation_), delay(delayMs)
{
}

void TweenerParam::AddProperty(float* ptr, float finalValue)
{
    // The start stays 0 until AddTween reads it through ptr; with a null ptr it remains 0.
    properties.push_back(TweenerProperty{ptr, 0.0f, finalValue});
}

bool TweenerParam::operator==(const TweenerParam& other) const
{
    if (duration != other.duration || transition != other.transition || equation != other.equation ||
        name != other.name || properties.size() != other.properties.size())
        return false;
    // Properties are compared by position and exactly, so the same ones added in another order
    // differ.
    for (size_t i = 0; i < properties.size(); ++i) {
        if (properties[i].initialValue != other.properties[i].initialValue ||
            properties[i].finalValue != other.properties[i].finalValue)
            return false;
    }
    return true;
}

} // namespace tween
