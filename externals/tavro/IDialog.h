// The dialog base of the XML dialogs: a framework dialog that listens to every kind of framework
// control and gives its controls the widget they are placed against.
#pragma once

#include "duzeze/appframework/widgets/CheckboxListener.h"
#include "duzeze/appframework/widgets/Dialog.h"
#include "duzeze/appframework/widgets/EditListener.h"
#include "duzeze/appframework/widgets/ListListener.h"
#include "duzeze/appframework/widgets/SliderListener.h"

#include <string>

namespace Kit {

class NControl;
class Widget;

class IDialog : public Dialog,
                public CheckboxListener,
                public SliderListener,
                public EditListener,
                public ListListener
{
public:
    // A framework dialog with no images, no texts and no buttons of its own, named by the id.
    IDialog(const std::string& name, bool modal);
    ~IDialog() override = default;

    // The widget that stands for the dialog: controls take its size as their parent's and add its
    // position to their own.
    virtual Widget* GetWidget() = 0;
    // A named signal for the dialog (the game's dialogs send "keycode" with "escape" or "enter").
    virtual void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) = 0;
};

} // namespace Kit
