/*
 * Keeps the queue in two parallel vectors, names and delays, and works from the front. Update
 * waits out the first delay, then calls FireSignal once the front signal's delay has passed; that
 * loads the next delay or stops.
 */
#include "tavro/NSignalsGenerator.h"

#include "tavro/detail/RandomRange.h"

namespace Kit {

NSignalsGenerator::NSignalsGenerator()
{
    ResetTiming();
}

void NSignalsGenerator::ResetTiming()
{
    running = false;
    firstDelayPassed = false;
    firstDelayMin = 0;
    firstDelayMax = 0;
    firstDelay = 0;
    period = 1;
    elapsed = 0;
}

void NSignalsGenerator::Setup(const std::string& generatorName, int32_t delayMin, int32_t delayMax)
{
    name = generatorName;
    ResetTiming();
    firstDelayMin = delayMin;
    firstDelayMax = delayMax;
}

void NSignalsGenerator::AddSignal(const std::string& signalName, int32_t delayMs)
{
    // Both vectors grow and shrink together, so one index always means one signal.
    signalNames.push_back(signalName);
    signalDelays.push_back(delayMs);
}

void NSignalsGenerator::Clear()
{
    signalNames.clear();
    signalDelays.clear();
}

void NSignalsGenerator::Start()
{
    if (running) return;
    // With an empty queue the period is 0, so a signal added later fires at the first update after
    // the one that ends the first delay.
    period = signalDelays.empty() ? 0 : signalDelays.front();
    firstDelay = detail::RandomInRange(firstDelayMin, firstDelayMax);
    firstDelayPassed = false;
    running = true;
}

void NSignalsGenerator::Stop()
{
    elapsed = 0;
    running = false;
}

void NSignalsGenerator::Update(int32_t dt)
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
    if (elapsed >= period && !signalNames.empty()) FireSignal();
}

void NSignalsGenerator::FireSignal()
{
    // The conditional yields a copy of the name, so the listener may clear the queue while using
    // it.
    if (listener) listener->OnSignal(name, signalNames.empty() ? std::string() : signalNames.front());
    // The listener may have changed the queue: remove the front of the queue as it is now.
    if (!signalNames.empty()) {
        signalNames.erase(signalNames.begin());
        signalDelays.erase(signalDelays.begin());
    }
    if (!signalNames.empty()) {
        period = signalDelays.front();
        elapsed = 0;
        running = true;
    } else {
        Stop();
    }
}

} // namespace Kit
