// How a popup reports the player's choice to whoever opened it.
#pragma once

#include <string>

namespace Kit {

class NDialog;

class IDialogResult
{
public:
    virtual ~IDialogResult() = default;
    // The reporting dialog, the purpose tag its opener gave it and the result name.
    virtual void OnDialogResult(NDialog* sender, std::string purpose, std::string result) = 0;
};

} // namespace Kit
