/*
 * Finds the default widget host through a replaceable atomic function pointer, loaded once per
 * call so that the pointer tested is the one called.
 */
#include "duzeze/appframework/widgets/WidgetHost.h"

#include <atomic>

namespace Kit {

namespace {
std::atomic<WidgetHost* (*)()> gLookup{nullptr};
}

WidgetHost* GetDefaultWidgetHost()
{
    WidgetHost* (*lookup)() = gLookup.load();
    return lookup ? lookup() : nullptr;
}

void SetDefaultWidgetHostLookup(WidgetHost* (*lookup)())
{
    gLookup.store(lookup);
}

} // namespace Kit
