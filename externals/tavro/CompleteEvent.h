// An event that names a tag or name whose work is complete.
#pragma once

#include "tavro/Event.h"

#include <string>

namespace Kit {

class CompleteEvent : public Event
{
public:
    CompleteEvent(int32_t type, void* sender, std::string text, std::intptr_t param)
        : Event(type, sender, param, 0), text(std::move(text))
    {
    }

    std::string text;
};

} // namespace Kit
