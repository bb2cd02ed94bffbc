/*
 * Decides whether one event meets one condition, with the condition's type choosing whether the
 * number or the tag is compared.
 */
#include "game/TutorialCondition.h"

#include <cstdlib>

bool TutorialCondition::Check(int32_t number, const std::string& name, const std::string& eventTag) const
{
    if (type != name) return false;
    // Text is compared, so 5 matches "5" but not "05".
    if (type == "resource_food" || type == "resource_stones") return std::to_string(number) == value;
    if (type == "clicks_action_complete") {
        // As atoi reads it, clamped to 32 bits.
        const long long least = std::strtoll(value.c_str(), nullptr, 10);
        return int64_t(number) >= least;
    }
    return eventTag == tag;
}
