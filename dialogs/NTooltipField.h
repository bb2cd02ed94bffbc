// A transparent, full-screen control that hosts one tooltip and shows it over a screen rectangle.
// Presses pass through it to the widgets below.
#pragma once

#include "game/interface/Tooltip.h"

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/NControl.h"

#include <string>

namespace Kit {

class IDialog;

class NTooltipField : public Widget, public NControl
{
public:
    // The tooltip gets the font "FONT_INGAME_TASK_10" and the box "IMG_II_TIPS_BG"; a missing one
    // throws the resource manager's error.
    NTooltipField(IDialog* owner, const std::string& id);
    ~NTooltipField() override = default;

    // The tooltip above the area (below it when there is no room), kind 0.
    void ShowTooltip(const Rect& area, const std::wstring& text);
    // Steps the tooltip 10 ms, shown owner or not.
    void OnUpdate() override;
    void OnDraw(Graphics* g) override;

    Tooltip tooltip;
};

} // namespace Kit
