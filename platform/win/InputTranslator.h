// Turns keyboard, text and mouse input of the window system into window message records.
#pragma once

#include "platform/win/WindowMessage.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace plat {

// One key press or release as the window system reports it (its key and scan code numbering).
struct KeyStroke
{
    int32_t keycode = 0;  // the layout's key symbol
    int32_t scancode = 0; // the physical key
    bool down = true;
    bool repeat = false; // an auto-repeated press
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool numLock = false;
};

// Mouse buttons as the window system numbers them.
enum class MouseButton
{
    Left = 1,
    Middle = 2,
    Right = 3,
};

// Keeps the held mouse buttons and turns input into messages for one window:
// - key presses become key-down (or system key-down when Alt is held without Ctrl, for F10 and
//   for Alt itself), releases key-up (or system key-up);
// - the control characters that text input does not give are made from key presses, after the
//   key-down: Backspace 8, Tab 9, Enter 13, Escape 27 and Ctrl+A..Z 1..26;
// - text input becomes one character message per character of the Basic Multilingual Plane
//   (system characters with Alt held); while Ctrl is held without Alt it is left out, as the
//   key press already made the character;
// - clicks alternate between button-down and double-click (down, double, down, double).
class InputTranslator
{
public:
    explicit InputTranslator(WindowHandle window = 0) : mWindow(window) {}

    void SetWindow(WindowHandle window) { mWindow = window; }

    // The virtual-key code of a key, 0 when it has none. Letters and digits that the layout
    // gives as other symbols (non-Latin layouts) fall back to the physical key.
    static uint32_t VirtualKey(int32_t keycode, int32_t scancode, bool numLock);

    void Key(const KeyStroke& key, std::vector<WindowMessage>& out) const;
    void Text(std::string_view utf8, bool ctrl, bool alt, std::vector<WindowMessage>& out) const;

    // clicks: 1 for a single click, 2 for a double click and so on (only presses count).
    void Button(MouseButton button, bool down, int clicks, int x, int y, bool ctrl, bool shift,
                std::vector<WindowMessage>& out);
    void Move(int x, int y, bool ctrl, bool shift, std::vector<WindowMessage>& out) const;
    // delta in 1/120 notches, positive away from the user.
    void Wheel(int delta, int x, int y, bool ctrl, bool shift, std::vector<WindowMessage>& out) const;

    // The MK_ bits of the held buttons.
    uint32_t HeldButtons() const { return mHeld; }
    // Forgets the held buttons (the window lost the mouse).
    void ReleaseAll() { mHeld = 0; }

private:
    uint32_t KeyState(bool ctrl, bool shift) const;
    void Push(std::vector<WindowMessage>& out, uint32_t message, uint32_t wParam, int32_t lParam) const;

    WindowHandle mWindow = 0;
    uint32_t mHeld = 0;
};

} // namespace plat
