// The heads-up panel's level-time bar: a second image shows when little time is left.
#pragma once

#include "game/interface/BarValue.h"

#include "duzeze/appframework/widgets/Widget.h"

#include <string>

namespace Kit {

class CriticalBar : public Widget
{
public:
    // Looks both images up (they must exist) and sets the bar up.
    CriticalBar(const std::string& normalId, const std::string& criticalId);
    ~CriticalBar() override;
    // Bounds the normal image's size at (0, 0); value 0, rise 1.0, fall 0.02; no clip, no mouse.
    void Init();
    void OnUpdate() override;
    // One value step, then the left part of the normal image (the critical one at 0.3 or less).
    void OnDraw(Graphics* g) override;
    virtual void Reset();

    BarValue value;
    Image* normalImage = nullptr; // owned by the resource manager
    Image* criticalImage = nullptr;
    bool redrawEveryUpdate = true;
};

} // namespace Kit
