// Scripted key chords: the list syntax and the messages a chord makes.
#include "platform/win/KeyChord.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/WindowMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The messages of a chord as "KD 11" (key down, hex virtual key), "SKD", "KU", "SKU", "C 64",
// "SC 72" (characters, hex).
std::string Describe(const plat::KeyChord& chord)
{
    std::string out;
    char buffer[32];
    for (const plat::WindowMessage& m : plat::KeyChordMessages(chord, 7)) {
        // Stays in the text for an unexpected message, so the comparison fails and shows it.
        const char* kind = "?";
        switch (m.message) {
        case plat::WM_KEYDOWN:
            kind = "KD";
            break;
        case plat::WM_KEYUP:
            kind = "KU";
            break;
        case plat::WM_SYSKEYDOWN:
            kind = "SKD";
            break;
        case plat::WM_SYSKEYUP:
            kind = "SKU";
            break;
        case plat::WM_CHAR:
            kind = "C";
            break;
        case plat::WM_SYSCHAR:
            kind = "SC";
            break;
        default:
            break;
        }
        EXPECT_EQ(m.window, 7u);
        std::snprintf(buffer, sizeof(buffer), "%s%s %X", out.empty() ? "" : ",", kind, m.wParam);
        out += buffer;
    }
    return out;
}

// Modifiers go down in the order written and come up in reverse. In Ctrl+Alt+D, Alt is a system
// key but D is not, as Ctrl is held too. A chord has no separate text input, so it makes its
// characters itself: C 64 for D, C 41 with Shift, C 3 for Ctrl+C. Shift+1 makes none. Names ignore
// case, and spaces around an item are skipped.
TEST(KeyChord, ListsBecomeChordMessages)
{
    struct Case
    {
        const char* list;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"Ctrl+Alt+D,F11,Shift+F11",
         {"KD 11,SKD 12,KD 44,C 64,KU 44,SKU 12,KU 11", "KD 7A,KU 7A", "KD 10,KD 7A,KU 7A,KU 10"}},
        {"q, 4 ,Shift+a", {"KD 51,C 71,KU 51", "KD 34,C 34,KU 34", "KD 10,KD 41,C 41,KU 41,KU 10"}},
        {"alt+r", {"SKD 12,SKD 52,SC 72,SKU 52,SKU 12"}},
        {"F10,Ctrl+F10,F2,F3,F8", {"SKD 79,SKU 79", "KD 11,SKD 79,SKU 79,KU 11", "KD 71,KU 71", "KD 72,KU 72",
                                   "KD 77,KU 77"}},
        {"Num4,Enter,Esc,PageDown,Shift+1", {"KD 64,KU 64", "KD D,C D,KU D", "KD 1B,C 1B,KU 1B", "KD 22,KU 22",
                                             "KD 10,KD 31,KU 31,KU 10"}},
        {"CONTROL+c", {"KD 11,KD 43,C 3,KU 43,KU 11"}},
    };
    for (const Case& c : cases) {
        std::vector<plat::KeyChord> chords;
        std::string error;
        ASSERT_TRUE(plat::ParseKeyChordList(c.list, chords, error)) << c.list << ": " << error;
        // Guards the indexing of c.messages below.
        ASSERT_EQ(chords.size(), c.messages.size()) << c.list;
        for (size_t i = 0; i < chords.size(); ++i)
            EXPECT_EQ(Describe(chords[i]), c.messages[i]) << c.list << " #" << i;
    }
}

TEST(KeyChord, MalformedListsAreRefusedWithAReason)
{
    // Covers empty items, a modifier without a key, a key before its modifier, a repeated
    // modifier, two keys in one chord, unknown names and numbers out of range such as F0, F25 and
    // Num10.
    const char* lists[] = {"",       " ",       "F11,",  ",F11",   "Ctrl+",    "+D",  "Ctrl",        "D+Ctrl",
                           "Ctrl+Ctrl+D", "F0",  "F25",  "F1x",   "Num10",   "Hyper+D", "DD", "Ctrl++D", "A+B"};
    for (const char* list : lists) {
        // Starts with one chord in it, so the check for emptiness proves that a refused list
        // clears what the caller had.
        std::vector<plat::KeyChord> chords(1);
        std::string error;
        EXPECT_FALSE(plat::ParseKeyChordList(list, chords, error)) << '"' << list << '"';
        EXPECT_TRUE(chords.empty()) << list;
        EXPECT_FALSE(error.empty()) << list;
    }
}

} // namespace
