/*
 * Keeps one atomic function pointer through which requests for the default host go; while it is
 * null, they yield null.
 */
#include "duzeze/appframework/display/DisplayHost.h"

#include <atomic>

namespace Kit {

namespace {
std::atomic<DisplayHost* (*)()> gLookup{nullptr};
}

DisplayHost* GetDefaultDisplayHost()
{
    DisplayHost* (*lookup)() = gLookup.load();
    return lookup ? lookup() : nullptr;
}

void SetDefaultDisplayHostLookup(DisplayHost* (*lookup)())
{
    gLookup.store(lookup);
}

} // namespace Kit
