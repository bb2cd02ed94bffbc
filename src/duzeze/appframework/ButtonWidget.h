// A push button of the widget tree, named by its id ("ID_YES", "ID_NO", ...).
#pragma once

#include "duzeze/appframework/Widget.h"

#include <string>

namespace Kit {

class ButtonListener;

class ButtonWidget : public Widget
{
public:
    ButtonWidget(const std::string& id, ButtonListener* listener) : mListener(listener) { mName = id; }

    ButtonListener* mListener;
};

} // namespace Kit
