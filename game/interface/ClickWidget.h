// The click-to-start overlay: the "CLICK_TO_START" text with its click effect; a mouse press or
// Enter sends event 56.
#pragma once

#include "effects/ClickEffect.h"

#include "duzeze/appframework/widgets/Widget.h"

#include <cstdint>

namespace Kit {

class ClickWidget : public Widget
{
public:
    ClickWidget() = default;

    void OnDraw(Graphics* g) override;
    void OnUpdate() override;
    void OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;
    void OnKeyDown(int32_t key) override;

    ClickEffect clickEffect;
};

} // namespace Kit
