// The result of a won level as the board hands it to the player data.
#pragma once

#include <cstdint>

namespace Kit {

// The fields the board writes into the level's stored record; the others keep their stored values.
struct LevelResult
{
    int32_t gathered = 0;   // food, wood, gold and stones gathered
    int32_t buildings = 0;  // buildings constructed
    int32_t artefacts = 0;  // artefacts dug out
    int32_t score = 0;      // 10 x (whole seconds left + gathered)
    int32_t state = 0;      // 1 finished, 2 finished as expert
    int32_t levelTimeMs = 0; // level time played
};

} // namespace Kit
