// The click-to-start overlay over the board: it shows the click ribbon with "CLICK_TO_START" near
// its bottom edge; a mouse press, or Enter while it has the keyboard, sends event 56.
#pragma once

#include "effects/ClickEffect.h"

#include "duzeze/appframework/widgets/Widget.h"

#include <cstdint>

namespace Kit {

class ClickWidget : public Widget
{
public:
    ClickWidget();

    // The ribbon centred at (width / 2, height - 70).
    void OnDraw(Graphics* g) override;
    // Steps the ribbon by one 10 ms update and redraws.
    void OnUpdate() override;
    void OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;
    void OnKeyDown(int32_t key) override;

    ClickEffect clickEffect;
};

} // namespace Kit
