// The record every live-tweakable expression leaves in the program: where it is written and,
// once bound, the holder of its current value.
#pragma once

#include <cstdint>

namespace Kit {

struct ModValHolder;

struct ModValRecord
{
    bool bound = false;
    ModValHolder* holder = nullptr; // valid once bound
    const char* file = nullptr;     // the source file as the compiler named it
    int32_t id = 0;                 // grows with the expressions of a translation unit
    int32_t line = 0;
};

} // namespace Kit
