/*
 * Routes string lookups through one replaceable function pointer.
 */
#include "game/detail/LevelStandIns.h"

namespace detail {

namespace {
std::wstring FindNothing(const std::string&)
{
    return std::wstring();
}
StringLookup gStringLookup = &FindNothing;
} // namespace

StringLookup SetStringLookup(StringLookup lookup)
{
    StringLookup previous = gStringLookup;
    // The pointer is never null, so LookupString can call it without a check.
    gStringLookup = lookup ? lookup : &FindNothing;
    return previous;
}

std::wstring LookupString(const std::string& id)
{
    return gStringLookup(id);
}

} // namespace detail
