// The blast game's goal counter: collected elements arrive as particles; at the need count it
// sends event 72.
#pragma once

#include "game/interface/IParticleDeathListener.h"
#include "tavro/EventListener.h"

#include <cstdint>

namespace Kit {

class BlastField;
class Image;

class ResultRow : public EventListener, public IParticleDeathListener
{
public:
    // Registers itself with the event queue.
    explicit ResultRow(BlastField* owner);
    ~ResultRow() override = default;

    void OnEvent(Event*) override {}
    virtual void Update(int32_t /*elapsedMs*/) {}
    // The collect kind's image, the kind (its bar cel) and the need count; collected stays.
    void Setup(Image* elementImage, int32_t collectKind, int32_t needCount);
    // A comet has arrived: its effect goes to the field's moving items, one more is collected,
    // and at the need count event 72 is sent.
    void OnParticleDeath(Particle* particle) override;
    // The share of the need collected, 0 to 1; a need below 1 counts as 1.
    float Fraction() const;

    Image* elementImage = nullptr;
    int32_t collected = 0;
    int32_t need = 0;
    BlastField* field = nullptr;
    Image* barImage = nullptr;
    int32_t barCel = 0;
};

} // namespace Kit
