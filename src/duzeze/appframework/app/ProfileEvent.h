// One start or stop of a named section, as the profiler collects them.
#pragma once

#include <cstdint>

namespace Kit {

struct ProfileEvent
{
    const char* name = nullptr; // not owned; lives as long as the program
    uint64_t stamp = 0;         // time-stamp counter value
    bool isStart = false;
};

} // namespace Kit
