// What an animation script tells its owner when one of its commands completes.
#pragma once

#include <string>

namespace Kit {

class IXmlEffectListener
{
public:
    virtual ~IXmlEffectListener() = default;
    // The script's name, the command's "on_complete" tag and its action id.
    virtual void OnEffectComplete(std::string effectName, std::string onComplete, std::string actionId) = 0;
};

} // namespace Kit
