// An object on a wave checker's grid that is told when the flood reaches it.
#pragma once

namespace Kit {

class IWaveItem
{
public:
    virtual ~IWaveItem() = default;
    // Told once for every reached passable cell that looks at one of the object's cells.
    virtual void OnWaveReached(bool reached) = 0;
};

} // namespace Kit
