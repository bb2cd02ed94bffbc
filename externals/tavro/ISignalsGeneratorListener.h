// Receiver of the signals an NSignalsGenerator fires.
#pragma once

#include <string>

namespace Kit {

class ISignalsGeneratorListener
{
public:
    virtual ~ISignalsGeneratorListener() = default;
    // The generator's name and the fired signal's name ("" when the queue was empty).
    virtual void OnSignal(std::string generatorName, std::string signalName) = 0;
};

} // namespace Kit
