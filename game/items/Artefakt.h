// An artefact that workers dig out.
#pragma once

#include "game/items/LevelItem.h"

namespace Kit {

class Artefakt : public LevelItem
{
public:
    Artefakt() { kind = "ARTEFAKT"; }
};

} // namespace Kit
