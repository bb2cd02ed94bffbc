// The time-stamp counter, replaceable counter sources and the priority raise for calibration.
#include "platform/sys/Counters.h"

#include <cerrno>
#include <ctime>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace plat {
namespace {

// Reads go to an installed source if there is one, otherwise to the hardware or system counter.
// The source pointers are atomics that own nothing, so a source must outlive its installation. The
// priority guard is separate and works on the calling thread alone.
std::atomic<CounterSource*> gTimeStampSource{nullptr};
std::atomic<CounterSource*> gPerformanceSource{nullptr};

// The nice value the highest thread priority stands for.
constexpr int kHighestNice = -2;

} // namespace

uint64_t ReadTimeStampCounter()
{
    if (CounterSource* source = gTimeStampSource.load(std::memory_order_acquire))
        return source->Read();
#if defined(__x86_64__)
    return __rdtsc();
#else
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
#endif
}

void SetTimeStampCounterSource(CounterSource* source) { gTimeStampSource.store(source, std::memory_order_release); }

void SetPerformanceCounterSource(CounterSource* source)
{
    gPerformanceSource.store(source, std::memory_order_release);
}

CounterSource* GetPerformanceCounterSource() { return gPerformanceSource.load(std::memory_order_acquire); }

ScopedHighPriority::ScopedHighPriority()
{
    const id_t tid = id_t(syscall(SYS_gettid));
    // A nice value of -1 is a valid result of getpriority, so only errno, cleared first, reveals a
    // failure.
    errno = 0;
    const int old = getpriority(PRIO_PROCESS, tid);
    if (errno != 0)
        return;
    // A thread at nice 0 goes to -2 and later back to 0; one already at -5 is left alone and
    // mRaised stays false.
    mOldNice = old;
    if (old > kHighestNice)
        mRaised = setpriority(PRIO_PROCESS, tid, kHighestNice) == 0;
}

// Must run on the thread that constructed the object, because the thread id is looked up afresh.
ScopedHighPriority::~ScopedHighPriority()
{
    if (mRaised)
        (void)setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), mOldNice);
}

} // namespace plat
