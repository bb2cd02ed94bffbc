// Scripted key chords ("Ctrl+Alt+D,F11,Shift+F11"): parsing a list of them and turning one into
// the key strokes and window messages a hand on the keyboard would make.
#pragma once

#include "platform/win/InputTranslator.h"
#include "platform/win/WindowMessage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// One chord: the held modifiers and one key.
struct KeyChord
{
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    int32_t keycode = 0;  // the window system's key symbol
    int32_t scancode = 0; // the physical key
    bool numLock = false; // keypad digits are digits
    // The character a letter or digit key types (the letter in capitals with Shift); 0 for none.
    char character = 0;

    bool operator==(const KeyChord&) const = default;
};

// Parses a comma-separated list of chords. A chord is its modifiers ("Ctrl" or "Control", "Alt",
// "Shift") and one key joined by '+'; names ignore case and surrounding blanks. Keys: the letters
// A-Z, the digits 0-9, F1-F24, Num0-Num9 (keypad digits), Enter, Escape (Esc), Space, Tab,
// Backspace, Insert, Delete, Home, End, PageUp, PageDown, Left, Right, Up, Down. False (with the
// reason in error and chords left empty) for an empty list or chord, an unknown name, a repeated
// modifier or a chord without exactly one key.
bool ParseKeyChordList(std::string_view text, std::vector<KeyChord>& chords, std::string& error);

// Modifiers down (Ctrl, Alt, Shift), the key down and up, the modifiers up in reverse order.
std::vector<KeyStroke> KeyChordStrokes(const KeyChord& chord);

// The window messages of the chord for a window, in order: the strokes as the window system's
// input turns them into messages, with the character (when the chord types one) after the key's
// press.
std::vector<WindowMessage> KeyChordMessages(const KeyChord& chord, WindowHandle window);

} // namespace plat
