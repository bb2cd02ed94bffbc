// The flag set that the widget tree's walks honour.
#pragma once

#include <cstdint>

namespace Kit {

enum WidgetFlags : uint32_t
{
    WIDGETFLAGS_UPDATE = 0x01,     // the walks call OnUpdate and OnUpdateFraction
    WIDGETFLAGS_MARK_DIRTY = 0x02, // marked dirty on every update
    WIDGETFLAGS_DRAW = 0x04,       // OnDraw is called
    WIDGETFLAGS_CLIP = 0x08,       // drawing is clipped to the container's rectangle
    WIDGETFLAGS_ALLOW_MOUSE = 0x10, // found under the mouse; keeps mouse-over and press below a modal widget
    WIDGETFLAGS_ALLOW_FOCUS = 0x20, // keeps the focus below a modal widget
};

} // namespace Kit
