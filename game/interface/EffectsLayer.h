// The level screen's layer of comets and explosions over the board.
#pragma once

#include "game/interface/MoveableItemsArray.h"

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/FPoint.h"

#include <string>

namespace Kit {

class LevelBoard;

class EffectsLayer : public Widget
{
public:
    EffectsLayer() = default;

    // Updates both arrays of moving items.
    void UpdateEffects(int elapsedMs)
    {
        comets.Update(elapsedMs);
        particles.Update(elapsedMs);
    }
    // A comet from a point to the task list (none is drawn yet; tests record the requests).
    virtual void StartTaskComet(const std::string& /*name*/, FPoint /*from*/, FPoint /*to*/) {}

    LevelBoard* board = nullptr; // not owned
    MoveableItemsArray comets;
    MoveableItemsArray particles;
};

} // namespace Kit
