// The half-black backdrop that every game dialog puts directly behind itself.
#pragma once

#include "duzeze/appframework/widgets/Widget.h"

namespace Kit {

// Covers (0, 0, screen width, screen height) with black at alpha 128, unclipped; it takes no
// input of its own but is found under the mouse, so clicks on it reach nothing below.
class BlackWidget : public Widget
{
public:
    BlackWidget();
    ~BlackWidget() override;
    void OnDraw(Graphics* g) override;
};

} // namespace Kit
