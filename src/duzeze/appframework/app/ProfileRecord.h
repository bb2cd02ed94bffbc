// What the profiler knows of one named section.
#pragma once

#include <cstdint>

namespace Kit {

struct ProfileRecord
{
    int64_t sectionStart = 0; // stamp of the outermost start
    int64_t totalCounts = 0;
    double totalMs = 0.0;
    double longest = 0.0; // counts while profiling, milliseconds after the stop
    int32_t depth = 0;
    int32_t calls = 0;
};

} // namespace Kit
