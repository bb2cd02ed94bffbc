/*
 * Counts time in two phases, a first delay and then a period, both drawn at random, and calls the
 * listener at the end of the second. Update does the counting and Fire stops the timer, so another
 * round needs Restart or Start.
 */
#include "tavro/NGenerateTimer.h"

#include "tavro/detail/RandomRange.h"

namespace Kit {

NGenerateTimer::NGenerateTimer()
{
    ResetTiming();
}

void NGenerateTimer::ResetTiming()
{
    running = false;
    firstDelayPassed = false;
    firstDelayMin = 0;
    firstDelayMax = 0;
    firstDelay = 0;
    periodMin = 1000;
    periodMax = 1000;
    period = 1;
    elapsed = 0;
}

void NGenerateTimer::Setup(int32_t delayMin, int32_t delayMax, int32_t minPeriod, int32_t maxPeriod)
{
    ResetTiming();
    firstDelayMin = delayMin;
    firstDelayMax = delayMax;
    periodMin = minPeriod;
    periodMax = maxPeriod;
}

void NGenerateTimer::Start()
{
    if (running) return;
    // Time counted before a Stop still counts here: with 300 elapsed, a new delay of 500 ends
    // after 200 more.
    firstDelay = detail::RandomInRange(firstDelayMin, firstDelayMax);
    period = detail::RandomInRange(periodMin, periodMax);
    firstDelayPassed = false;
    running = true;
}

void NGenerateTimer::Stop()
{
    running = false;
}

void NGenerateTimer::Restart()
{
    elapsed = 0;
    running = true;
}

void NGenerateTimer::Update(int32_t dt)
{
    if (!running) return;
    elapsed += dt;
    if (!firstDelayPassed) {
        if (elapsed >= firstDelay) {
            firstDelayPassed = true;
            elapsed = 0;
        }
        return;
    }
    if (elapsed >= period) Fire();
}

void NGenerateTimer::Fire()
{
    elapsed = 0;
    // Stopped before the call, so the listener may call Restart from OnGenerate.
    running = false;
    period = detail::RandomInRange(periodMin, periodMax);
    if (listener) listener->OnGenerate();
}

} // namespace Kit
