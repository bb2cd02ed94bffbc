// A source file with tweakable expressions: whether one of them was bound, and its entries by id.
#pragma once

#include "duzeze/appframework/app/ModValEntry.h"

#include <cstdint>
#include <map>

namespace Kit {

struct ModValFile
{
    bool active = false; // a record of the file has been bound; only active files are reparsed
    std::map<int32_t, ModValEntry> entries;
};

} // namespace Kit
