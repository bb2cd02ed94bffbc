// The push button of the XML dialogs: the framework button with its label, looks, label
// placement, sounds and label colours from the description.
#pragma once

#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "tavro/NControl.h"

namespace Kit {

class NButton : public ButtonWidget, public NControl
{
public:
    NButton(const SharedPtr<XmlControl>& description, IDialog* parent);
    ~NButton() override = default;

private:
    void SetUp();
};

} // namespace Kit
