// One tweakable expression of a source file, as a reparse visits them.
#pragma once

#include <cstdint>

namespace Kit {

struct ModValRecord;

struct ModValEntry
{
    ModValRecord* record = nullptr;
    int32_t line = 0;
};

} // namespace Kit
