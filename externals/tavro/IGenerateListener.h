// Receiver of an NGenerateTimer's fire.
#pragma once

namespace Kit {

class IGenerateListener
{
public:
    virtual ~IGenerateListener() = default;
    // The timer fired and stopped; call NGenerateTimer::Restart for the next period.
    virtual void OnGenerate() = 0;
};

} // namespace Kit
