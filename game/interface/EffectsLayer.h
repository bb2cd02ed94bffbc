// The level screen's layer of comets and explosions over the board. Comets arrive at the layer's
// next step (nothing flies or draws yet): a task comet sends CompleteEvent 50 with its tag, a
// bonus comet starts its bonus on the board's level manager and sends 11.
#pragma once

#include "game/interface/MoveableItemsArray.h"

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/FPoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class LevelBoard;

class EffectsLayer : public Widget
{
public:
    EffectsLayer() = default;

    // Delivers the queued arrivals, then updates both arrays of moving items.
    void UpdateEffects(int elapsedMs);
    // A comet from a point to the task list; it arrives at the next step (virtual: tests record
    // the requests).
    virtual void StartTaskComet(const std::string& name, FPoint from, FPoint to);
    // A comet carrying a bonus kind from a point to the panel; it arrives at the next step.
    void StartBonusComet(int32_t bonusKind, FPoint from);
    // Drops the arrivals still queued (the board's set-up).
    void ClearComets() { arrivals.clear(); }

    struct Arrival
    {
        bool bonus = false;
        std::string tag;
        int32_t bonusKind = 0;
    };

    LevelBoard* board = nullptr; // not owned
    MoveableItemsArray comets;
    MoveableItemsArray particles;
    std::vector<Arrival> arrivals;
};

} // namespace Kit
