// Callbacks a dialog sends to its listener when its Yes or No button is pressed or clicked.
#pragma once

#include <string>

namespace Kit {

class ButtonWidget;

class DialogListener
{
public:
    virtual ~DialogListener() = default;

    virtual void OnDialogButtonDown(std::string dialogName, ButtonWidget* button) { (void)dialogName; (void)button; }
    virtual void OnDialogButtonClicked(std::string dialogName, ButtonWidget* button) { (void)dialogName; (void)button; }
};

} // namespace Kit
