// The check box of the XML dialogs: the framework check box with its images from the description.
#pragma once

#include "duzeze/appframework/widgets/Checkbox.h"
#include "tavro/NControl.h"

namespace Kit {

class NCheckbox : public Checkbox, public NControl
{
public:
    NCheckbox(const SharedPtr<XmlControl>& description, IDialog* parent);
    ~NCheckbox() override = default;

private:
    void SetUp();
};

} // namespace Kit
