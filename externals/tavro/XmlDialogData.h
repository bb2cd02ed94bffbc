// The description of one "dialog" element of the dialog file: a control description of kind and
// type "dialog".
#pragma once

#include "tavro/XmlControl.h"

namespace Kit {

class XmlDialogData : public XmlControl
{
public:
    explicit XmlDialogData(XmlDialogManager* manager);
};

} // namespace Kit
