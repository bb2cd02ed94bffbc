// One condition of a tutorial step: the event type it waits for, a tag and a value.
#pragma once

#include <string>

class TutorialCondition
{
public:
    std::string type;
    std::string tag;
    std::string value;
};
