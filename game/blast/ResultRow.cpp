/*
 * Counts arriving particles toward the goal and announces when it is met. Setup may change the
 * goal without losing the count, which OnParticleDeath alone raises here.
 */
#include "game/blast/ResultRow.h"

#include "game/blast/BlastField.h"

#include "effects/NPyroEffect.h"
#include "game/interface/TargetParticle.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

namespace Kit {

ResultRow::ResultRow(BlastField* owner) : field(owner) { GetEventsManager()->AddListener(this); }

void ResultRow::Setup(Image* image, int32_t collectKind, int32_t needCount)
{
    need = needCount;
    elementImage = image;
    barImage = gApp && gApp->mResourceManager ? gApp->mResourceManager->GetImageThrow("IMG_B_RESULT_BAR").GetImage() : nullptr;
    // Kinds 1 to 4 use cels 0 to 3; other kinds fall back to cel 0.
    barCel = collectKind >= 1 && collectKind <= 4 ? collectKind - 1 : 0;
}

float ResultRow::Fraction() const
{
    const int32_t n = need < 1 ? 1 : need;
    return float(collected) / float(n);
}

void ResultRow::OnParticleDeath(Particle* particle)
{
    if (auto* comet = dynamic_cast<TargetParticle*>(particle)) {
        IMoveItem* carried = comet->DetachCarried();
        if (auto* effect = dynamic_cast<NPyroEffect*>(carried)) effect->emitting = false;
        // The detached item needs a new owner: the field's moving items take it, or it is deleted
        // here.
        if (carried) {
            if (field)
                field->movingItems.Add(carried);
            else
                delete carried;
        }
    }
    // Particles that are not comets count as well.
    ++collected;
    if (collected > need) collected = need < 0 ? 0 : need;
    // The count stays at the need, so each further arrival sends the event again.
    if (collected >= need) GetEventsManager()->Send(EventCode::BlastGoalReached, this, 0, 0);
}

} // namespace Kit
