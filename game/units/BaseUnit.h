// A worker on the board: an element of kind "WORKER" with its busy flag.
#pragma once

#include "game/BaseElement.h"

namespace Kit {

class BaseUnit : public BaseElement
{
public:
    BaseUnit() { kind = "WORKER"; }
    bool busy = false; // sent on a job
};

} // namespace Kit
