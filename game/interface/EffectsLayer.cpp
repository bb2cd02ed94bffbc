#include "game/interface/EffectsLayer.h"

#include "game/LevelBoard.h"

#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

#include <utility>

namespace Kit {

void EffectsLayer::UpdateEffects(int elapsedMs)
{
    // Arrivals queued while these are delivered wait for the next step.
    std::vector<Arrival> due;
    due.swap(arrivals);
    for (const Arrival& arrival : due) {
        if (!arrival.bonus) {
            GetEventsManager()->SendComplete(EventCode::TaskCometArrived, this, arrival.tag, 0);
            continue;
        }
        SharedPtr<LevelManager> level = board ? board->GetLevelManager() : SharedPtr<LevelManager>();
        if (!level) throw yasper::NullPointerException();
        level->StartBonus(arrival.bonusKind);
        GetEventsManager()->Send(EventCode::BonusActivated, level.Get(), arrival.bonusKind, 0);
    }
    comets.Update(elapsedMs);
    particles.Update(elapsedMs);
}

void EffectsLayer::StartTaskComet(const std::string& name, FPoint /*from*/, FPoint /*to*/)
{
    Arrival arrival;
    arrival.tag = name;
    arrivals.push_back(std::move(arrival));
}

void EffectsLayer::StartBonusComet(int32_t bonusKind, FPoint /*from*/)
{
    Arrival arrival;
    arrival.bonus = true;
    arrival.bonusKind = bonusKind;
    arrivals.push_back(std::move(arrival));
}

} // namespace Kit
