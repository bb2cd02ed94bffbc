// The slider of the XML dialogs: the framework slider with its track and thumb images and its
// orientation from the description.
#pragma once

#include "duzeze/appframework/widgets/Slider.h"
#include "tavro/NControl.h"

#include <cstdint>

namespace Kit {

class NSlider : public Slider, public NControl
{
public:
    // The larger of the track's and the thumb's cel heights.
    int32_t mImageHeight = 0;

    NSlider(const SharedPtr<XmlControl>& description, IDialog* parent);

private:
    void SetUp();
};

} // namespace Kit
