// An event that carries an item's or road section's tag.
#pragma once

#include "tavro/Event.h"

#include <string>

namespace Kit {

class TagEvent : public Event
{
public:
    TagEvent(int32_t type, void* sender, std::string text, std::intptr_t param)
        : Event(type, sender, param, 0), text(std::move(text))
    {
    }

    std::string text;
};

} // namespace Kit
