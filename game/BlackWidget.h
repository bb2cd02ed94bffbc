// The half-black backdrop that every game dialog puts directly behind itself.
#pragma once

#include "duzeze/appframework/widgets/Widget.h"

#include <functional>

namespace Kit {

// Covers (0, 0, screen width, screen height) with black at alpha 128, unclipped; it takes no
// input of its own but is found under the mouse, so clicks on it reach nothing below.
class BlackWidget : public Widget
{
public:
    BlackWidget();
    ~BlackWidget() override;
    // Darkens its area but for the rows that mHiddenAfter reports.
    void OnDraw(Graphics* g) override;

    // Asked at each draw, when set, with the graphics and the area the backdrop darkens (in the
    // widget tree's coordinates): the rows of that area, as a rectangle across its whole width, that
    // the widgets drawn after it in the same frame cover with opaque pixels put as they are. Nothing
    // of the darkening would show there, so those rows are left as they are (each pixel of the fill
    // depends on that pixel alone, so the other rows get the same pixels). An empty rectangle, or
    // one narrower than the area, leaves nothing out.
    std::function<Rect(const Graphics& g, const Rect& area)> mHiddenAfter;
};

} // namespace Kit
