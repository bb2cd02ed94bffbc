// The kinds of entries on the router's stack.
#pragma once

#include <cstdint>

namespace Kit {

// Kinds 1 to 7 are screens, 8 and 9 popups; a popup hides the one below only when both are of
// the same kind.
enum class DialogKind : int32_t
{
    None = 0,
    MainMenu = 1,
    Level = 2, // a running level: the entry holds no dialog
    Blast = 3,
    Map = 4,
    Valleys = 5,
    LevelBriefing = 6,
    Comics = 7,
    Popup = 8,
    MessagePopup = 9,
};

} // namespace Kit
