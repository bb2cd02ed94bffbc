// One queued event: a type code, the sender and two integer parameters.
#pragma once

#include <cstdint>

namespace Kit {

// Parameters are pointer-sized: some events carry the address of an item, a building or a road
// section, which the listener casts back knowing the code.
class Event
{
public:
    Event(int32_t type, void* sender, std::intptr_t param1, std::intptr_t param2)
        : type(type), sender(sender), param1(param1), param2(param2)
    {
    }
    virtual ~Event() = default;

    int32_t type;      // an EventCode
    void* sender;      // the sending object
    std::intptr_t param1;
    std::intptr_t param2;
};

} // namespace Kit
