// Thread priorities as the program uses them: normal and one step below normal.
#pragma once

namespace plat {

enum class ThreadPriority
{
    BelowNormal,
    Normal,
};

// Sets the calling thread's scheduling priority; failures (no permission) are ignored.
void SetCurrentThreadPriority(ThreadPriority priority);

} // namespace plat
