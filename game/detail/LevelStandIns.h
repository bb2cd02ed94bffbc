// The string-table lookup of the level tasks, replaceable by tests until the string table is reached.
#pragma once

#include <string>

namespace detail {

// The string-table lookup the tasks use: "" for an unknown id. Until the string table is there
// it finds nothing unless a lookup is installed (tests install one). Null restores the default.
using StringLookup = std::wstring (*)(const std::string& id);
StringLookup SetStringLookup(StringLookup lookup);
std::wstring LookupString(const std::string& id);

} // namespace detail
