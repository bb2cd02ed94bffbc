/*
 * Presets the type, which the base parser reads only for "control" elements.
 */
#include "tavro/XmlDialogData.h"

namespace Kit {

XmlDialogData::XmlDialogData(XmlDialogManager* manager) : XmlControl(manager, "dialog")
{
    mType = "dialog";
}

} // namespace Kit
