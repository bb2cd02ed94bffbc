/*
 * Passes the permission to place a bonus around a level's generators. StartClock fills the queue
 * and allows its front, BonusGenerated withdraws the permission and moves the queue on, and
 * BonusEnded allows the new front. The list and the queue share the generator objects, so a bonus
 * counted off through one shows in the other.
 */
#include "game/managers/BonusManager.h"

#include "game/LevelBoard.h"
#include "game/items/ResGenerator.h"

#include "tavro/Event.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"

#include <algorithm>

namespace Kit {

void BonusManager::Init(LevelBoard* owner)
{
    BaseManager::Init(owner);
    generators.clear();
    queue.clear();
    for (const SharedPtr<LevelItem>& entry : board->items) {
        const LevelItem& item = *entry; // an empty entry throws
        if (item.templateType != "res_generator" || item.templateSubtype != "bonusgen") continue;
        SharedPtr<ResGenerator> generator = entry.DynamicCast<ResGenerator>();
        // Generators without bonuses drop out before the index check, so only those that take part
        // need an index; 0 counts as missing.
        if (!generator || generator->bonusCount <= 0) continue;
        generators.push_back(generator);
        if (generator->GetGameValueInt("index") == 0)
            FatalDataError("One or more BonusGenerators has uninitialized field 'index'");
    }
    // A stable sort: generators of equal index take their turns in the board's item order, so
    // that runs repeat.
    std::stable_sort(generators.begin(), generators.end(), &BonusManager::CompareIndex);
    GetEventsManager()->AddListener(this);
}

bool BonusManager::CompareIndex(const SharedPtr<ResGenerator>& a, const SharedPtr<ResGenerator>& b)
{
    return a->GetGameValueInt("index") < b->GetGameValueInt("index");
}

void BonusManager::OnEvent(Event* event)
{
    switch (event->type) {
    case EventCode::StartClock:
        RestartQueue();
        AllowFirst();
        break;
    case EventCode::BonusEnded:
        // The queue already moved on when the bonus was placed, so the front is now the next
        // generator in turn.
        AllowFirst();
        break;
    case EventCode::BonusGenerated:
        // Only generators of the list are ever allowed; the sender is matched by address, never
        // taken on trust.
        for (const SharedPtr<ResGenerator>& generator : generators)
            if (static_cast<void*>(generator.Get()) == event->sender) {
                OnBonusGenerated(generator.Get());
                break;
            }
        break;
    default:
        break;
    }
}

void BonusManager::AllowFirst()
{
    if (!queue.empty()) queue.front()->mayGenerate = true;
}

void BonusManager::RestartQueue()
{
    // Only the order is restored; bonusCount lives in the shared generators and is not refilled.
    queue = generators;
}

void BonusManager::OnBonusGenerated(ResGenerator* generator)
{
    if (!generator) return;
    generator->mayGenerate = false;
    if (queue.empty() || queue.front().Get() != generator) return;
    // Keeps hold of the generator while its queue entry is erased. With A holding 2 bonuses and B
    // 1, the queue goes A B, B A, A, empty.
    SharedPtr<ResGenerator> first = queue.front();
    first->bonusCount -= 1;
    queue.erase(queue.begin());
    if (first->bonusCount > 0) queue.push_back(first);
}

} // namespace Kit
