// One entry of the widget manager's modal stack: what held before the modal widget was added.
#pragma once

#include "duzeze/appframework/widgets/FlagsMod.h"

namespace Kit {

class Widget;

class ModalRecord
{
public:
    Widget* mWidget = nullptr;
    Widget* mPrevBaseModalWidget = nullptr;
    Widget* mPrevFocusWidget = nullptr;
    FlagsMod mPrevBelowModalFlagsMod;
};

} // namespace Kit
