/*
 * Produces resources at random intervals: a bush grows a crop on itself, while other generators
 * put a new item on their own cell. Init reads the periods, start latency and weighted resource
 * list; Update waits out the latency, then counts elapsedMs up to generationMs and calls Generate.
 * An elapsedMs of 0 marks a new wait, for which Update draws a new period. A grown bush stops
 * counting until CompleteAction takes the crop.
 */
#include "game/items/ResGenerator.h"

#include "game/LevelBoard.h"
#include "game/NPlayer.h"

#include "duzeze/appframework/core/Random.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"

#include <numbers>

namespace Kit {

void PlayResGeneratedSound()
{
    NPlayer::Instance()->PlaySound("SND_RES_GENERATED");
}

void ResGenerator::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    LevelItem::Init(templates, itemRecord);
    bonusCount = GetGameValueInt("bonus_count");
    minPeriodMs = GetGameValueInt("gen_time_min_ms");
    maxPeriodMs = GetGameValueInt("gen_time_max_ms");
    // Keeps the range valid for RandomInt: a minimum of 5000 with a maximum of 3000 gives exactly
    // 5000.
    if (maxPeriodMs < minPeriodMs) maxPeriodMs = minPeriodMs;

    SplitList(GetGameValue("resources"), resourceNames);
    SplitIntList(GetGameValue("probabilities"), weights);
    if (resourceNames.size() != weights.size())
        FatalDataError("\"resources\" and \"probabilities\" MUST have same elements count");

    const int32_t latencyMin = GetGameValueInt("start_latency_min");
    const int32_t latencyMax = GetGameValueInt("start_latency_max");
    startLatencyMs = latencyMin >= latencyMax ? latencyMin : RandomInt(latencyMin, latencyMax);
    // A latency of up to 100 ms counts as none, and Generate uses the same limit to keep a bush's
    // first crop silent.
    if (startLatencyMs <= 100) started = true;

    choice.Setup(resourceNames, weights, std::string());
    // Starting with the period already full makes the first counted update generate; bonus
    // generators are set back to 0 below.
    generationMs = elapsedMs = RandomInt(minPeriodMs, maxPeriodMs);
    cropReady = false;
    enabled = false;
    isBush = templateSubtype == "bush";
    isBonusGenerator = templateSubtype == "bonusgen";

    if (isBush) {
        filledBefore = false;
        enabled = true;
        swayOn = true;
        celHeight = 32.0f;
        swayValue = RandomFloat(0.0f, swayMax);
        swayMax = 2.5f;
        // Gives about 2.64 to 3.64 units per second, so neighbouring bushes do not sway in step.
        // Falling at half speed takes twice as long as rising.
        const float speed = (2.0f * std::numbers::pi_v<float> + RandomFloat(-1.0f, 1.0f)) * 0.5f;
        swayRiseSpeed = speed;
        swayFallSpeed = speed * 0.5f;
        swaySpeed = speed;
    }
    if (isBonusGenerator)
        elapsedMs = 0;
    else if (started)
        Generate(true);
}

bool ResGenerator::OwnCellFree() const
{
    // A missing board gives false, which also guards the board calls that follow this test in
    // Generate.
    return board && board->IsCellKind(cellRow, cellColumn, 1);
}

void ResGenerator::Update(int32_t ms)
{
    LevelItem::Update(ms);
    // Outside a level only a bush on a valley board keeps growing.
    if (!inLevel && !(isBush && board && board->valleyMode)) return;
    if (isBonusGenerator && !mayGenerate) return;
    if (!started) {
        latencyElapsedMs += ms;
        if (latencyElapsedMs >= startLatencyMs) started = true;
        return;
    }
    if (isBush && cropReady) {
        elapsedMs = 0;
        return;
    }
    if (!isBush && !OwnCellFree()) {
        // An occupied cell restarts the wait, so a full new period passes after it is cleared.
        elapsedMs = 0;
        return;
    }
    if (elapsedMs == 0) generationMs = RandomInt(minPeriodMs, maxPeriodMs);
    elapsedMs += ms;
    if (elapsedMs >= generationMs) Generate(false);
}

void ResGenerator::Generate(bool forced)
{
    if (board && board->winPending && inLevel) return;
    if (isBush) {
        if (!started) return;
        // The next cel shows the crop; CompleteAction steps back by one.
        frame += 1;
        elapsedMs = 0;
        active = true;
        actionDone = false;
        cropReady = true;
        if (filledBefore || startLatencyMs > 100) {
            NPlayer::Instance()->PlaySound("SND_BUSH_RES_GENERATED");
            StartBlink();
            if (!inLevel) GetEventsManager()->Send(EventCode::ResourceGenerated, this, 0, 0);
        }
        filledBefore = true;
        return;
    }
    if (!OwnCellFree() || !started) return;
    // elapsedMs is not cleared here, so while a unit stands on the cell each update tries again. A
    // forced call skips this test.
    if (!forced && !board->IsCellFreeOfUnits(cellRow, cellColumn)) return;
    if (!inLevel) return;
    elapsedMs = 0;
    SharedPtr<LevelItem> item = CreateChosenItem();
    item->SetCell(cellColumn, cellRow);
    board->QueueNewItem(item);
    item->PlayAppearEffect();
    item->PlayBornEffect();
    if (isBonusGenerator) {
        NPlayer::Instance()->PlaySound("SND_BONUS_RES_GENERATED");
        GetEventsManager()->Send(EventCode::BonusGenerated, this, 0, 0);
    } else if (!forced) {
        PlayResGeneratedSound();
    }
}

SharedPtr<LevelItem> ResGenerator::CreateChosenItem()
{
    // Needs a board, so callers must have checked it.
    return board->CreateLevelItem(choice.Choose());
}

void ResGenerator::CompleteAction()
{
    LevelItem::CompleteAction();
    // Only a grown bush steps its picture back, and never below cel 0. Clearing cropReady lets
    // Update count again.
    if (cropReady) {
        frame = frame > 0 ? frame - 1 : 0;
        SetActive(false);
        cropReady = false;
    }
}

TooltipText ResGenerator::GetTooltip(bool clicked)
{
    if (cropReady && active) return LevelItem::GetTooltip(clicked);
    return TooltipText();
}

} // namespace Kit
