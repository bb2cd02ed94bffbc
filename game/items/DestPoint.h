// A destination point of a transport station: its cells stay free ground; never enabled.
#pragma once

#include "game/items/LevelItem.h"

namespace Kit {

class DestPoint : public LevelItem
{
public:
    DestPoint() { kind = "DESTPOINT"; }
    // A destination point is never enabled.
    void SetEnabled(bool) override { enabled = false; }
};

} // namespace Kit
