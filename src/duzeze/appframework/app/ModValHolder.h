// The value a live-tweakable constant reads once a reparse of its source file has stored one.
#pragma once

#include <cstdint>
#include <string>

namespace Kit {

struct ModValHolder
{
    bool changed = false; // a reparse stored the values below
    int32_t intValue = 0;
    double doubleValue = 0.0;
    std::string textValue;
};

} // namespace Kit
