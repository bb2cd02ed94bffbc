// A pair of masks that adds and removes widget flags: (flags | add) & ~remove.
#pragma once

#include <cstdint>

namespace Kit {

class FlagsMod
{
public:
    uint32_t mAddFlags = 0;
    uint32_t mRemoveFlags = 0;

    constexpr FlagsMod() = default;
    constexpr FlagsMod(uint32_t add, uint32_t remove) : mAddFlags(add), mRemoveFlags(remove) {}

    constexpr uint32_t Apply(uint32_t flags) const { return (flags | mAddFlags) & ~mRemoveFlags; }
    constexpr bool operator==(const FlagsMod&) const = default;
};

} // namespace Kit
