// Callbacks a button sends to its owner; every one has an empty default.
#pragma once

namespace Kit {

class ButtonWidget;

class ButtonListener
{
public:
    virtual ~ButtonListener() = default;

    // A mouse button went down on the button (count 1 single, 2 double click); calls the
    // one-argument form by default.
    virtual void OnButtonDown(ButtonWidget* button, int clickCount) { (void)clickCount; OnButtonDown(button); }
    virtual void OnButtonDown(ButtonWidget* button) { (void)button; }
    virtual void OnButtonClicked(ButtonWidget* button) { (void)button; }
    virtual void OnButtonHeld(ButtonWidget* button) { (void)button; }
    virtual void OnButtonMouseEnter(ButtonWidget* button) { (void)button; }
    virtual void OnButtonMouseLeave(ButtonWidget* button) { (void)button; }
    virtual void OnButtonMouseMove(ButtonWidget* button, int x, int y) { (void)button; (void)x; (void)y; }
};

} // namespace Kit
