// A picture of the XML dialogs: one cel of an image centred in the control's rectangle.
#pragma once

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/NControl.h"

#include <cstdint>

namespace Kit {

class Image;

class NImage : public Widget, public NControl
{
public:
    // A resource, not owned.
    Image* mImage = nullptr;
    int32_t mCel = 0;

    NImage(const SharedPtr<XmlControl>& description, IDialog* parent);

    void OnDraw(Graphics* g) override;

private:
    void SetUp();
};

} // namespace Kit
