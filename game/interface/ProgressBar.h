// The heads-up panel's bonus bar: it glides to its target and pulses at the empty and full ends.
#pragma once

#include "game/interface/BarValue.h"

#include "duzeze/appframework/widgets/Widget.h"

#include <cstdint>
#include <string>

namespace Kit {

class ProgressBar : public Widget
{
public:
    // Looks the image up (it must exist) and sets the bar up.
    explicit ProgressBar(const std::string& imageId);
    ~ProgressBar() override;
    // Bounds the image's size; value 0, rise 0.01, fall 0.02; no clip, no mouse; no pulse.
    void Init();
    // The pulse step, then a redraw mark when asked for.
    void OnUpdate() override;
    // One value step, then the filled part, from the left (or from the bottom when vertical).
    void OnDraw(Graphics* g) override;
    // At half scale, turned by the angle (radians), one end fixed at (x, y) while it shortens.
    virtual void DrawRotated(Graphics* g, float x, float y, float angle);
    // Upright from the bottom, with an additive glow while the pulse runs.
    virtual void DrawVerticalGlow(Graphics* g);
    virtual void Reset();
    // The target and the pulse flags: above 1 or at 1 full and pulsing, below 0 or up to 0.15
    // pulsing; otherwise no pulse and the pulse level 0.
    void SetTarget(float v);
    // The same, and the value shown jumps to the target.
    void SetValue(float v);

    BarValue value;
    bool pulseOn = false;
    bool full = false;
    int32_t pulseLevel = 80;
    int32_t pulseDirection = 0; // 0 falling, 1 rising
    bool vertical = false;
    bool redrawEveryUpdate = true;
    Image* image = nullptr; // owned by the resource manager
};

} // namespace Kit
