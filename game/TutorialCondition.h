// One condition of a tutorial step: the event type it waits for, a tag and a value.
#pragma once

#include <cstdint>
#include <string>

class TutorialCondition
{
public:
    // The event's condition name, its number and its tag satisfy this condition: same type, then
    // for "resource_food" and "resource_stones" the number written in decimal equals the value,
    // for "clicks_action_complete" the number is at least the value read as an integer (text that
    // is no number reads as 0), and for any other type the tags are equal.
    bool Check(int32_t number, const std::string& name, const std::string& eventTag) const;

    std::string type;
    std::string tag;
    std::string value;
};
