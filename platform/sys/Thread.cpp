// Thread priorities through the per-thread nice value.
#include "platform/sys/Thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

void SetCurrentThreadPriority(ThreadPriority priority)
{
    const int nice = priority == ThreadPriority::BelowNormal ? 2 : 0;
    const id_t tid = id_t(syscall(SYS_gettid));
    if (getpriority(PRIO_PROCESS, tid) == nice)
        return;
    // Raising the priority again may need a permission the process lacks; that is harmless.
    (void)setpriority(PRIO_PROCESS, tid, nice);
}

} // namespace plat
