// What a slider tells its owner.
#pragma once

namespace Kit {

class Slider;

class SliderListener
{
public:
    virtual ~SliderListener() = default;

    // The value (0.0 to 1.0) changed during a drag, and once more with the final value on release.
    virtual void OnSliderValueChanged(Slider* slider, double value)
    {
        (void)slider;
        (void)value;
    }
};

} // namespace Kit
