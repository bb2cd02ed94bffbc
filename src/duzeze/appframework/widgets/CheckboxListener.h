// What a check box tells its owner.
#pragma once

namespace Kit {

class Checkbox;

class CheckboxListener
{
public:
    virtual ~CheckboxListener() = default;

    // The state changed by a click, or was set by the program asking for notification.
    virtual void OnCheckboxChecked(Checkbox* checkbox, bool checked)
    {
        (void)checkbox;
        (void)checked;
    }
};

} // namespace Kit
