// The clocks the benchmark programs with their own timing read: wall time and the calling thread's
// CPU time, in seconds.
#pragma once

#include <chrono>
#include <ctime>

namespace benchsupport {

inline double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double ThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace benchsupport
