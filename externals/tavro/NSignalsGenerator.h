// Plays a queue of named signals: a random first delay, then each signal its own delay after the one
// before, and stops when the queue is empty. Stepped by its owner.
#pragma once

#include "tavro/ISignalsGeneratorListener.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class NSignalsGenerator
{
public:
    NSignalsGenerator();
    virtual ~NSignalsGenerator() = default;

    // Stores the name and the first-delay range and resets the timing; the queue and the listener stay.
    void Setup(const std::string& name, int32_t firstDelayMin, int32_t firstDelayMax);
    void AddSignal(const std::string& signalName, int32_t delayMs);
    // Empties the queue; running or not stays as it is.
    void Clear();
    // Draws the first delay and runs; nothing when running already. The elapsed time is kept.
    void Start();
    // Stops and forgets the elapsed time; the queue stays for a later Start.
    void Stop();
    void Update(int32_t dt);
    // Tells the listener of the front signal, removes it and goes on with the next (or stops).
    void FireSignal();
    bool HasQueuedSignals() const { return !signalNames.empty(); }
    bool IsRunning() const { return running; }

    std::string name;
    std::vector<std::string> signalNames;
    std::vector<int32_t> signalDelays;
    bool running;
    bool firstDelayPassed;
    int32_t firstDelayMin;
    int32_t firstDelayMax;
    int32_t firstDelay;
    int32_t period;
    int32_t elapsed;
    ISignalsGeneratorListener* listener = nullptr; // not owned

private:
    void ResetTiming();
};

} // namespace Kit
