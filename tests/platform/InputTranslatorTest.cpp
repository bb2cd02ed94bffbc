/*
 * Checks how key strokes, typed text and pointer events become window messages, comparing message
 * numbers, wParam and lParam with literal values. VirtualKey is tested by itself first, then
 * through Key, which appends key messages and control characters to the caller's vector; Text,
 * Button, Move and Wheel append in the same way. Plain characters come from Text and not from Key,
 * so the two sets of expectations must change together or a character would arrive twice or not at
 * all. A translator remembers held mouse buttons between calls, so the order of the mouse calls
 * matters.
 */
#include "platform/win/InputTranslator.h"
#include "platform/win/VirtualKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::InputTranslator;
using plat::KeyStroke;
using plat::WindowMessage;

// The window system numbers keys without a character as (scan code | 1 << 30).
constexpr int32_t Special(int32_t scancode)
{
    // F1, scan code 58, becomes 0x4000003A, which cannot collide with a character's code.
    return scancode | (1 << 30);
}
// Letters follow A in alphabetical order, so V is kScanA + 21. The digits run 1 to 9 and then 0,
// which is why 9 is kScan1 + 8 and 0 has its own constant.
constexpr int32_t kScanA = 4, kScan1 = 30, kScan0 = 39, kScanF1 = 58, kScanRight = 79;
// The right-hand modifiers lie four above the left ones: right shift is 225 + 4 = 229.
constexpr int32_t kScanKp1 = 89, kScanKp0 = 98, kScanLCtrl = 224, kScanLShift = 225, kScanLAlt = 226;
// F13 needs its own constant because the run from F1 ends at F12 (58 + 11 = 69), while F13 is 104.
constexpr int32_t kScanSemicolon = 51, kScanNonUsBackslash = 100, kScanF13 = 104;

struct KeyCase
{
    const char* what;
    int32_t keycode;
    int32_t scancode;
    // Decides only the keypad digit rows here: scan code 89 gives 0x61 with it and 0x23 (End)
    // without.
    bool numLock;
    // Zero stands for a key that has no virtual key.
    uint32_t vk;
};

// A Latin letter is mapped by its symbol, wherever the key sits: 'a' on scan code 20 gives 0x41.
// Where the symbol is of no use, the scan code decides, so 0x0444 on scan code 4 gives 0x41 too.
TEST(KeyCodes, VirtualKeysFromKeySymbols)
{
    const KeyCase cases[] = {
        {"a", 'a', kScanA, false, 0x41},
        {"z", 'z', kScanA + 25, false, 0x5A},
        {"0", '0', kScan0, false, 0x30},
        {"9", '9', kScan1 + 8, false, 0x39},
        {"F1", Special(kScanF1), kScanF1, false, 0x70},
        {"F12", Special(kScanF1 + 11), kScanF1 + 11, false, 0x7B},
        {"F13", Special(kScanF13), kScanF13, false, 0x7C},
        {"left", Special(kScanRight + 1), kScanRight + 1, false, 0x25},
        {"up", Special(kScanRight + 3), kScanRight + 3, false, 0x26},
        {"right", Special(kScanRight), kScanRight, false, 0x27},
        {"down", Special(kScanRight + 2), kScanRight + 2, false, 0x28},
        {"shift", Special(kScanLShift), kScanLShift, false, 0x10},
        {"right shift", Special(kScanLShift + 4), kScanLShift + 4, false, 0x10},
        {"ctrl", Special(kScanLCtrl), kScanLCtrl, false, 0x11},
        {"alt", Special(kScanLAlt), kScanLAlt, false, 0x12},
        {"right alt", Special(kScanLAlt + 4), kScanLAlt + 4, false, 0x12},
        {"enter", '\r', 40, false, 0x0D},
        {"escape", 27, 41, false, 0x1B},
        {"backspace", 8, 42, false, 0x08},
        {"tab", 9, 43, false, 0x09},
        {"space", ' ', 44, false, 0x20},
        {"delete", 127, 76, false, 0x2E},
        {"keypad 1 with num lock", Special(kScanKp1), kScanKp1, true, 0x61},
        {"keypad 0 with num lock", Special(kScanKp0), kScanKp0, true, 0x60},
        {"keypad 1 without num lock is End", Special(kScanKp1), kScanKp1, false, 0x23},
        {"keypad enter", Special(88), 88, false, 0x0D},
        {"keypad plus", Special(87), 87, false, 0x6B},
        {"semicolon", ';', kScanSemicolon, false, 0xBA},
        {"extra key beside left shift", '<', kScanNonUsBackslash, false, 0xE2},
        // Non-Latin layouts: the symbol is a letter of another script; the key's place decides.
        {"Cyrillic ef on the A key", 0x0444, kScanA, false, 0x41},
        {"Cyrillic ya on the Z key", 0x044F, kScanA + 25, false, 0x5A},
        // A layout with symbols on the digit row unshifted.
        {"ampersand on the 1 key", '&', kScan1, false, 0x31},
        {"a on the place of Q still is A", 'a', kScanA + 16, false, 0x41},
        {"unknown key", Special(200), 200, false, 0},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(InputTranslator::VirtualKey(c.keycode, c.scancode, c.numLock), c.vk) << c.what;
}

struct Expected
{
    uint32_t message;
    uint32_t wParam;
};

struct StrokeCase
{
    const char* what;
    KeyStroke key;
    // In the order they must arrive; an empty list means that the key makes no message at all.
    std::vector<Expected> messages;
};

// Leaves down and repeat at the defaults of KeyStroke. The tables count on down being true by
// default, since they expect key-down messages from a bare Press.
KeyStroke Press(int32_t keycode, int32_t scancode, bool ctrl = false, bool alt = false)
{
    KeyStroke key;
    key.keycode = keycode;
    key.scancode = scancode;
    key.ctrl = ctrl;
    key.alt = alt;
    return key;
}

// Works on its own copy, so the modifiers of the press stay set: x released with Alt held still
// gives the system message 0x105.
KeyStroke Release(KeyStroke key)
{
    key.down = false;
    return key;
}

// Control characters follow from the virtual key, not the symbol: V is 0x56, less 0x40 gives 22,
// also when the layout produces 0x043C on that key. Alt turns 0x100, 0x101 and 0x102 into 0x104,
// 0x105 and 0x106, and F10 is a system key even without Alt. Ctrl and Alt together give the
// ordinary 0x100 and no control character.
TEST(KeyCodes, KeyPressesMakeKeyMessagesThenControlCharacters)
{
    const StrokeCase cases[] = {
        {"Ctrl+V", Press('v', kScanA + 21, true), {{0x100, 0x56}, {0x102, 22}}},
        {"Ctrl+A", Press('a', kScanA, true), {{0x100, 0x41}, {0x102, 1}}},
        {"Ctrl+Z", Press('z', kScanA + 25, true), {{0x100, 0x5A}, {0x102, 26}}},
        {"Ctrl on a Cyrillic layout", Press(0x043C, kScanA + 21, true), {{0x100, 0x56}, {0x102, 22}}},
        {"plain letter: the text gives the character", Press('v', kScanA + 21), {{0x100, 0x56}}},
        {"Backspace", Press(8, 42), {{0x100, 0x08}, {0x102, 8}}},
        {"Tab", Press(9, 43), {{0x100, 0x09}, {0x102, 9}}},
        {"Enter", Press('\r', 40), {{0x100, 0x0D}, {0x102, 13}}},
        {"keypad Enter", Press(Special(88), 88), {{0x100, 0x0D}, {0x102, 13}}},
        {"Escape", Press(27, 41), {{0x100, 0x1B}, {0x102, 27}}},
        {"Alt+Enter is a system key with a system character",
         Press('\r', 40, false, true),
         {{0x104, 0x0D}, {0x106, 13}}},
        {"Alt+F4", Press(Special(kScanF1 + 3), kScanF1 + 3, false, true), {{0x104, 0x73}}},
        {"Alt alone", Press(Special(kScanLAlt), kScanLAlt, false, true), {{0x104, 0x12}}},
        {"F10 without Alt", Press(Special(kScanF1 + 9), kScanF1 + 9), {{0x104, 0x79}}},
        {"Ctrl+Alt+D is no system key", Press('d', kScanA + 3, true, true), {{0x100, 0x44}}},
        {"release of a letter", Release(Press('v', kScanA + 21)), {{0x101, 0x56}}},
        {"release of Alt", Release(Press(Special(kScanLAlt), kScanLAlt)), {{0x105, 0x12}}},
        {"release with Alt held", Release(Press('x', kScanA + 23, false, true)), {{0x105, 0x58}}},
        {"unknown key", Press(Special(200), 200), {}},
    };
    // The 7 is the window number that each message must carry. One translator serves all rows, so
    // a key row must not depend on what an earlier one left behind.
    InputTranslator translator(7);
    for (const StrokeCase& c : cases) {
        std::vector<WindowMessage> out;
        translator.Key(c.key, out);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the size
        // of out.
        ASSERT_EQ(out.size(), c.messages.size()) << c.what;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].message, c.messages[i].message) << c.what << " #" << i;
            EXPECT_EQ(out[i].wParam, c.messages[i].wParam) << c.what << " #" << i;
            EXPECT_EQ(out[i].window, 7u) << c.what;
        }
    }
}

// The low word is the repeat count 1; bit 29 tells that Alt is held, bit 30 that the key was down
// before, bit 31 that it is being released. The repeated Alt+X gives 0x60000001 and the plain
// release 0xC0000001.
TEST(KeyCodes, KeyMessageFlagsCarryAltRepeatAndRelease)
{
    InputTranslator translator;
    std::vector<WindowMessage> out;
    KeyStroke key = Press('x', kScanA + 23, false, true);
    key.repeat = true;
    translator.Key(key, out);
    translator.Key(Release(Press('x', kScanA + 23)), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(uint32_t(out[0].lParam), 1u | (1u << 29) | (1u << 30));
    EXPECT_EQ(uint32_t(out[1].lParam), 1u | (1u << 30) | (1u << 31));
}

TEST(KeyCodes, TextBecomesCharactersUnlessCtrlMadeThem)
{
    InputTranslator translator;
    std::vector<WindowMessage> out;
    // "a", Cyrillic "Ж" (U+0416), a character beyond the Basic Multilingual Plane (dropped), "€".
    translator.Text("a\xD0\x96\xF0\x9F\x98\x80\xE2\x82\xAC", false, false, out);
    // Four characters go in and three come out: the four-byte one is skipped as a whole, and the
    // euro sign after it still decodes to 0x20AC.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].message, 0x102u);
    EXPECT_EQ(out[0].wParam, 0x61u);
    EXPECT_EQ(out[1].wParam, 0x416u);
    EXPECT_EQ(out[2].wParam, 0x20ACu);

    out.clear();
    // Ctrl alone silences the text, because Key has already sent 22 for Ctrl+V.
    translator.Text("v", true, false, out);
    EXPECT_TRUE(out.empty());
    translator.Text("r", false, true, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, 0x106u);
    // Ctrl+Alt is how some layouts type their third-level symbols.
    out.clear();
    translator.Text("@", true, true, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, 0x102u);
    EXPECT_EQ(out[0].wParam, uint32_t('@'));
}

// Odd click counts give the down message and even ones the double-click message, so a third quick
// click is 0x201 again and a fourth 0x203. The release is the same for every count.
TEST(WindowMessages, ClicksAlternateBetweenDownAndDoubleClick)
{
    using plat::MouseButton;
    struct Case
    {
        MouseButton button;
        int clicks;
        uint32_t down;
        uint32_t up;
    };
    const Case cases[] = {
        {MouseButton::Left, 1, 0x201, 0x202},   {MouseButton::Left, 2, 0x203, 0x202},
        {MouseButton::Left, 3, 0x201, 0x202},   {MouseButton::Left, 4, 0x203, 0x202},
        {MouseButton::Right, 1, 0x204, 0x205},  {MouseButton::Right, 2, 0x206, 0x205},
        {MouseButton::Middle, 1, 0x207, 0x208}, {MouseButton::Middle, 2, 0x209, 0x208},
    };
    InputTranslator translator;
    for (const Case& c : cases) {
        std::vector<WindowMessage> out;
        translator.Button(c.button, true, c.clicks, -3, 40, false, false, out);
        translator.Button(c.button, false, c.clicks, -3, 40, false, false, out);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].message, c.down) << c.clicks;
        EXPECT_EQ(out[1].message, c.up) << c.clicks;
        // A position left of the window is negative, so the low word must be read with its sign:
        // -3 and 40 pack into 0x0028FFFD.
        EXPECT_EQ(plat::LowSigned(uint32_t(out[0].lParam)), -3);
        EXPECT_EQ(plat::HighSigned(uint32_t(out[0].lParam)), 40);
    }
}

TEST(WindowMessages, MouseMessagesCarryHeldButtonsAndWheelNotches)
{
    using plat::MouseButton;
    InputTranslator translator;
    std::vector<WindowMessage> out;
    translator.Button(MouseButton::Right, true, 1, 5, 6, false, false, out);
    // The two flags before the vector are Ctrl and then Shift. The right button is still held from
    // the call above and must show up here.
    translator.Button(MouseButton::Left, true, 1, 5, 6, true, false, out);
    translator.Move(9, 10, false, true, out);
    translator.Button(MouseButton::Left, false, 1, 9, 10, false, false, out);
    translator.Wheel(-240, 9, 10, false, false, out);
    translator.Wheel(0, 9, 10, false, false, out);
    // Six calls make five messages, since a wheel movement of zero sends nothing.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].wParam, plat::MK_RBUTTON);
    EXPECT_EQ(out[1].wParam, plat::MK_RBUTTON | plat::MK_LBUTTON | plat::MK_CONTROL);
    EXPECT_EQ(out[2].message, 0x200u);
    EXPECT_EQ(out[2].wParam, plat::MK_RBUTTON | plat::MK_LBUTTON | plat::MK_SHIFT);
    // A press counts its own button as held, but a release has already taken it away, so only the
    // right button remains.
    EXPECT_EQ(out[3].wParam, plat::MK_RBUTTON);
    EXPECT_EQ(out[4].message, 0x20Au);
    // The wheel distance sits in the high word with its sign, two notches of 120 towards the user,
    // and the held buttons share the low word.
    EXPECT_EQ(plat::HighSigned(out[4].wParam), -240);
    EXPECT_EQ(plat::LowWord(out[4].wParam), plat::MK_RBUTTON);
}

} // namespace
