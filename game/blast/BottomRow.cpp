/*
 * Keeps the row that waits below the grid filled and times its rise. The state machine calls
 * OnStateFinished after each step time, which counts a step through Tick and starts the next one;
 * after twelve steps the following tick sends the line-ready event. New elements get their kinds
 * from BlastKindGenerator, so SetLevel and the pool must be in place before Refill.
 */
#include "game/blast/BottomRow.h"

#include "game/blast/BlastField.h"
#include "game/blast/BlastRandom.h"
#include "game/blast/Element.h"

#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/NState.h"

namespace Kit {

void BlastKindGenerator::SetLevel(const BlastLevel& level)
{
    plainKinds = level.plainKinds;
    bonusKinds = level.bonusKinds;
    stepTime = level.stepTime;
    forcedBonusKind = level.forcedBonusKind;
}

// No bonus comes in the first 12 plain picks, and one is due once bonusBound is reached. Between
// them chance decides: a step time of 500 gives a divisor of 8000 * 15 = 120000 and a threshold of
// 83, so 84 of the 5001 possible numbers win.
bool BlastKindGenerator::ShouldDrawBonus()
{
    if (!bonusSwitch) return false;
    if (plainPicks >= bonusBound) return true;
    if (plainPicks <= 11) return false;
    const int32_t r = BlastRandomInt(0, 5000);
    const int64_t lineMs = int64_t(stepTime) * 12;
    const int64_t divisor = (lineMs + 2000) * 15;
    // A divisor of 0 or less (only from a broken step time) never draws a bonus by chance.
    if (divisor <= 0) return false;
    const int64_t threshold = 10000000 / divisor;
    return r <= threshold;
}

void BlastKindGenerator::NextKind(Element& element)
{
    if (!bonusKinds.Empty() && ShouldDrawBonus()) {
        const int32_t k = bonusKinds.PickWith(BlastRandomInt);
        // A pick of 0 means no bonus and falls through to a plain kind, without resetting the
        // count.
        if (k != 0) {
            element.SetKind(k);
            if (forcedBonusKind != BLAST_KIND_NONE) {
                element.SetKind(forcedBonusKind);
                // The forced kind is used up by the first bonus drawn.
                forcedBonusKind = BLAST_KIND_NONE;
            }
            plainPicks = 0;
            return;
        }
    }
    element.SetKind(plainKinds.PickWith(BlastRandomInt));
    ++plainPicks;
}

BottomRow::BottomRow() { machine.SetReceiver(this); }

Element* BottomRow::CreateElement(int32_t column)
{
    Element* element = pool->Acquire();
    element->x = float(column * 32);
    element->y = 480.0f;
    generator.NextKind(*element);
    element->row = 14;
    element->column = column;
    element->SyncEffect();
    element->inUse = true;
    element->onField = true;
    return element;
}

void BottomRow::Refill()
{
    stepCount = 0;
    for (int32_t c = 0; c < kColumns; ++c)
        elements[size_t(c)] = CreateElement(c);
}

void BottomRow::Start() { machine.SetState(1, generator.stepTime); }

// The count stays at 12 after the event, so each further tick sends it again until Refill sets the
// count to 0.
void BottomRow::Tick()
{
    if (stepCount == 12)
        GetEventsManager()->Send(EventCode::BlastLineReady, this, 0, 0);
    else
        ++stepCount;
}

void BottomRow::OnStateFinished(NState* state)
{
    if (!state || state->id != 1) return;
    if (field && field->ended) return;
    // While a rise is pending the timer keeps running but counts nothing; once the field has ended
    // it is not restarted.
    if (!(field && field->risePending)) Tick();
    machine.SetState(1, generator.stepTime);
}

} // namespace Kit
