// The level screen's transparent layer of comets and explosions over the board and the panel.
// A finished task sends a comet from its item to the task line; a collected bonus sends one to the
// panel's bonus slot. On arrival the trail is left to die out in place, an explosion plays at the
// target, and the game is told: a task comet sends CompleteEvent 50 (sender the layer, the tag,
// 0); a bonus comet starts its bonus on the board's level manager (an empty one throws
// yasper::NullPointerException) and sends 11 (sender the level manager, parameter 1 the kind).
#pragma once

#include "game/interface/IParticleDeathListener.h"
#include "game/interface/MoveableItemsArray.h"

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/FPoint.h"

#include <cstdint>
#include <string>

namespace Kit {

class LevelBoard;

class EffectsLayer : public Widget, public IParticleDeathListener
{
public:
    // Where bonus comets fly: the panel's bonus slot, in screen pixels.
    static constexpr float kBonusTargetX = 910.0f;
    static constexpr float kBonusTargetY = 24.0f;
    // Board points lie this far below the layer's.
    static constexpr float kBoardOffsetY = 58.0f;

    // Bounds (0, 0, 1024, 768); never under the mouse, so clicks reach the widgets below.
    EffectsLayer();
    // Empties the comets, then the bursts.
    ~EffectsLayer() override;

    // The comets (arrivals happen here), then the bursts: an explosion gets its first step in the
    // update in which its comet arrived.
    virtual void UpdateEffects(int elapsedMs);
    // The comets, then the bursts over them.
    void OnDraw(Graphics* g) override;
    // A comet from a board point to a point of the task line (virtual: tests record the requests).
    virtual void StartTaskComet(const std::string& tag, FPoint from, FPoint to);
    // A comet carrying a bonus kind from a board point to the bonus slot.
    void StartBonusComet(int32_t bonusKind, FPoint from);
    // The arrival of a comet.
    void OnParticleDeath(Particle* particle) override;

    LevelBoard* board = nullptr; // not owned
    MoveableItemsArray comets;   // the flying comets
    MoveableItemsArray bursts;   // the trails of arrived comets and the explosions
};

} // namespace Kit
