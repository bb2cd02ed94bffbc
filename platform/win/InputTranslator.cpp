// Keyboard, text and mouse input of the window system as window message records.
#include "platform/win/InputTranslator.h"

#include "platform/sys/TextCodec.h"
#include "platform/win/VirtualKeys.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

namespace plat {
namespace {

// Each call turns one input event into zero or more message records appended to the caller's
// vector. Key finds a virtual-key code through VirtualKey and its tables, then adds the control
// character that some presses make, while printable characters come from Text, so the two share
// the work without making a character twice. Button records presses and releases in mHeld, which
// KeyState merges into Button, Move and Wheel messages, so button events must arrive in order for
// those bits to be right. The records go out through Push, which stamps them with the current
// window.
struct KeyPair
{
    int32_t keycode;
    uint32_t vk;
};

// Keys whose code does not depend on the Num Lock state.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_CLEAR, VK_CLEAR},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_SELECT, VK_SELECT},
    {SDLK_EXECUTE, VK_EXECUTE},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_HELP, VK_HELP},
    {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},
    {SDLK_SLEEP, VK_SLEEP},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_KP_EQUALS, VK_OEM_PLUS},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
};

// Keypad keys: with Num Lock the digit keys, without it the navigation keys printed beside them.
struct KeypadKey
{
    int32_t keycode;
    uint32_t withNumLock;
    uint32_t withoutNumLock;
};

constexpr KeypadKey kKeypad[] = {
    {SDLK_KP_0, VK_NUMPAD0 + 0, VK_INSERT},  {SDLK_KP_1, VK_NUMPAD0 + 1, VK_END},
    {SDLK_KP_2, VK_NUMPAD0 + 2, VK_DOWN},    {SDLK_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
    {SDLK_KP_4, VK_NUMPAD0 + 4, VK_LEFT},    {SDLK_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
    {SDLK_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},   {SDLK_KP_7, VK_NUMPAD0 + 7, VK_HOME},
    {SDLK_KP_8, VK_NUMPAD0 + 8, VK_UP},      {SDLK_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
    {SDLK_KP_PERIOD, VK_DECIMAL, VK_DELETE}, {SDLK_KP_DECIMAL, VK_DECIMAL, VK_DELETE},
};

// Control characters made from key presses; 0 when the key makes none.
uint32_t ControlCharacter(uint32_t vk, bool ctrl, bool alt)
{
    // These four codes have the same numbers as their control characters, so they pass through
    // unchanged, whatever modifiers are held.
    switch (vk) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
        return vk;
    default:
        break;
    }
    // Ctrl+C gives 67 - 65 + 1 = 3. Ctrl with Alt is left out because many layouts use that pair
    // as AltGr to type ordinary characters, which arrive through Text.
    if (ctrl && !alt && vk >= VK_A && vk < VK_A + 26) return vk - VK_A + 1;
    return 0;
}

} // namespace

// The key's symbol is tried before its place, so a layout that moves Latin letters keeps them: 'a'
// typed on the physical Q key is still VK_A. The scan code decides only when no symbol matched, as
// for '&' on the 1 key of a French layout, which becomes VK_0 + 1.
uint32_t InputTranslator::VirtualKey(int32_t keycode, int32_t scancode, bool numLock)
{
    // SDL names letter keys by their lower-case character, while virtual-key codes follow the
    // capitals: 'd' gives 100 - 97 + 65 = 68.
    if (keycode >= 'a' && keycode <= 'z') return uint32_t(keycode - 'a') + VK_A;
    if (keycode >= '0' && keycode <= '9') return uint32_t(keycode - '0') + VK_0;
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return uint32_t(keycode - SDLK_F1) + VK_F1;
    // SDL numbers F13 to F24 apart from F1 to F12, so they need a range of their own; F13 becomes
    // VK_F1 + 12.
    if (keycode >= SDLK_F13 && keycode <= SDLK_F24) return uint32_t(keycode - SDLK_F13) + VK_F1 + 12;
    for (const KeyPair& pair : kKeys)
        if (pair.keycode == keycode) return pair.vk;
    for (const KeypadKey& key : kKeypad)
        if (key.keycode == keycode) return numLock ? key.withNumLock : key.withoutNumLock;
    // Symbols of other layouts on the letter and digit keys: the key's place decides.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return uint32_t(scancode - SDL_SCANCODE_A) + VK_A;
    // SDL's digit row runs 1 to 9 and then 0, so 0 cannot share this arithmetic and has its own
    // test below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return uint32_t(scancode - SDL_SCANCODE_1) + VK_0 + 1;
    if (scancode == SDL_SCANCODE_0) return VK_0;
    // Punctuation keys by their place (the symbols differ from layout to layout).
    switch (scancode) {
    case SDL_SCANCODE_SEMICOLON:
        return VK_OEM_1;
    case SDL_SCANCODE_EQUALS:
        return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA:
        return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS:
        return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD:
        return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
        return VK_OEM_2;
    case SDL_SCANCODE_GRAVE:
        return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET:
        return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH:
        return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET:
        return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE:
        return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return VK_OEM_102;
    default:
        return 0;
    }
}

void InputTranslator::Push(std::vector<WindowMessage>& out, uint32_t message, uint32_t wParam,
                           int32_t lParam) const
{
    WindowMessage record;
    record.window = mWindow;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    out.push_back(record);
}

void InputTranslator::Key(const KeyStroke& key, std::vector<WindowMessage>& out) const
{
    const uint32_t vk = VirtualKey(key.keycode, key.scancode, key.numLock);
    // A key without a code gives no message at all, neither for its press nor for its release.
    if (vk == 0) return;
    // VK_MENU is tested by itself because Alt's own release may arrive with key.alt already false,
    // as KeyChordStrokes sends it, and must still be a system message.
    const bool system = (key.alt && !key.ctrl) || vk == VK_F10 || vk == VK_MENU;
    // Repeat count 1; bit 29 Alt held; bit 30 the key was down before; bit 31 released.
    uint32_t flags = 1;
    if (key.alt) flags |= 1u << 29;
    // A released key was necessarily down before, so releases set bit 30 too: a plain release
    // carries 0xC0000001, and one with Alt held 0xE0000001.
    if (key.repeat || !key.down) flags |= 1u << 30;
    if (!key.down) flags |= 1u << 31;
    if (!key.down) {
        Push(out, system ? WM_SYSKEYUP : WM_KEYUP, vk, int32_t(flags));
        return;
    }
    Push(out, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, int32_t(flags));
    // The character follows its key-down and shares its flags. Auto-repeated presses come through
    // here as well, so a held Backspace keeps producing characters.
    if (const uint32_t ch = ControlCharacter(vk, key.ctrl, key.alt))
        Push(out, (key.alt && !key.ctrl) ? WM_SYSCHAR : WM_CHAR, ch, int32_t(flags));
}

void InputTranslator::Text(std::string_view utf8, bool ctrl, bool alt, std::vector<WindowMessage>& out) const
{
    if (ctrl && !alt) return;
    const bool system = alt && !ctrl;
    // Control characters are skipped because Key has already made them from the press; "a"
    // followed by a tab yields only the 'a' here. The lParam of 1 is a repeat count alone, as the
    // key behind the text is not known.
    for (wchar_t ch : Utf8ToWide(utf8)) {
        // Malformed input and characters beyond the Basic Multilingual Plane decode to U+FFFD.
        if (ch == 0xFFFD || uint32_t(ch) < 0x20 || ch == 0x7F) continue;
        Push(out, system ? WM_SYSCHAR : WM_CHAR, uint32_t(ch), 1);
    }
}

uint32_t InputTranslator::KeyState(bool ctrl, bool shift) const
{
    return mHeld | (ctrl ? MK_CONTROL : 0) | (shift ? MK_SHIFT : 0);
}

void InputTranslator::Button(MouseButton button, bool down, int clicks, int x, int y, bool ctrl, bool shift,
                             std::vector<WindowMessage>& out)
{
    uint32_t bit = 0, downMsg = 0, upMsg = 0, doubleMsg = 0;
    switch (button) {
    case MouseButton::Left:
        bit = MK_LBUTTON, downMsg = WM_LBUTTONDOWN, upMsg = WM_LBUTTONUP, doubleMsg = WM_LBUTTONDBLCLK;
        break;
    case MouseButton::Right:
        bit = MK_RBUTTON, downMsg = WM_RBUTTONDOWN, upMsg = WM_RBUTTONUP, doubleMsg = WM_RBUTTONDBLCLK;
        break;
    case MouseButton::Middle:
        bit = MK_MBUTTON, downMsg = WM_MBUTTONDOWN, upMsg = WM_MBUTTONUP, doubleMsg = WM_MBUTTONDBLCLK;
        break;
    // Other button values leave before mHeld changes, so they cannot disturb the held bits.
    default:
        return;
    }
    // The state changes before the message is built, so a left press already carries MK_LBUTTON
    // and its release no longer does.
    if (down)
        mHeld |= bit;
    else
        mHeld &= ~bit;
    uint32_t message = upMsg;
    // Even counts are double-clicks: 1 down, 2 double, 3 down, 4 double. The test for more than 1
    // keeps a count of 0, which is also even, an ordinary press.
    if (down) message = (clicks > 1 && clicks % 2 == 0) ? doubleMsg : downMsg;
    Push(out, message, KeyState(ctrl, shift), MakeLParam(x, y));
}

void InputTranslator::Move(int x, int y, bool ctrl, bool shift, std::vector<WindowMessage>& out) const
{
    Push(out, WM_MOUSEMOVE, KeyState(ctrl, shift), MakeLParam(x, y));
}

void InputTranslator::Wheel(int delta, int x, int y, bool ctrl, bool shift,
                            std::vector<WindowMessage>& out) const
{
    if (delta == 0) return;
    // The delta travels as a signed 16-bit half of wParam, so it is clamped first; 40000 becomes
    // 32767 instead of wrapping to -25536 and reversing the direction.
    if (delta > 32767) delta = 32767;
    if (delta < -32768) delta = -32768;
    Push(out, WM_MOUSEWHEEL, MakeLong(int(KeyState(ctrl, shift)), delta), MakeLParam(x, y));
}

} // namespace plat
