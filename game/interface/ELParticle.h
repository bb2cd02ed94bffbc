// A comet of the effects layer: a target particle that knows whether it carries a task's tag to
// the task line or a bonus to the panel's bonus slot.
#pragma once

#include "game/interface/TargetParticle.h"

#include <cstdint>
#include <string>

namespace Kit {

class ELParticle : public TargetParticle
{
public:
    ELParticle() = default;
    ~ELParticle() override = default;

    bool isTaskComet = false;
    bool isBonusComet = false;
    int32_t bonusKind = 0;
    std::string tag;
};

} // namespace Kit
