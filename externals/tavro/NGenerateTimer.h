// Fires its listener after a random first delay plus a random period, then waits to be restarted.
// Stepped by its owner.
#pragma once

#include "tavro/IGenerateListener.h"

#include <cstdint>

namespace Kit {

class NGenerateTimer
{
public:
    NGenerateTimer();
    virtual ~NGenerateTimer() = default;

    // Resets everything but the listener, then stores the two ranges (their ends in either order).
    void Setup(int32_t firstDelayMin, int32_t firstDelayMax, int32_t periodMin, int32_t periodMax);
    // Draws the first delay and the period and runs; nothing when running. The elapsed time is kept.
    void Start();
    // Stops counting; nothing else changes.
    void Stop();
    // Runs again from 0 with the period drawn at the last fire.
    void Restart();
    void Update(int32_t dt);
    // Stops, draws the next period and tells the listener.
    void Fire();
    bool IsRunning() const { return running; }

    bool running;
    bool firstDelayPassed;
    int32_t firstDelayMin;
    int32_t firstDelayMax;
    int32_t firstDelay;
    int32_t periodMin;
    int32_t periodMax;
    int32_t period;
    int32_t elapsed;
    IGenerateListener* listener = nullptr; // not owned

private:
    void ResetTiming();
};

} // namespace Kit
