// What the tree walks pass down: the flags above and below the base modal widget, and whether the
// walk has passed that widget.
#pragma once

#include "duzeze/appframework/widgets/FlagsMod.h"

#include <cstdint>

namespace Kit {

class FlagsState
{
public:
    uint32_t mFlags = 0;
    uint32_t mBelowModalFlags = 0;
    // Set once the walk reached the base modal widget (from the start when there is none).
    bool mIsAboveModal = true;

    // The flags that hold at the walk's current place.
    uint32_t Current() const { return mIsAboveModal ? mFlags : mBelowModalFlags; }
    void Apply(const FlagsMod& mod)
    {
        mFlags = mod.Apply(mFlags);
        mBelowModalFlags = mod.Apply(mBelowModalFlags);
    }
};

} // namespace Kit
