// The one-line text field of the XML dialogs: the framework edit field with its font and colours
// from the description, no background, no frame and at most 8 characters.
#pragma once

#include "duzeze/appframework/widgets/EditWidget.h"
#include "tavro/NControl.h"

namespace Kit {

class Image;

class NEdit : public EditWidget, public NControl
{
public:
    // Sizes the field; not drawn by it. A resource, not owned.
    Image* mImage = nullptr;

    NEdit(const SharedPtr<XmlControl>& description, IDialog* parent);

private:
    void SetUp();
};

} // namespace Kit
