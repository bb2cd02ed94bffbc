/*
 * Filters the board's items down to its generators, by template type first and by class second.
 */
#include "game/managers/ResourcesManager.h"

#include "game/LevelBoard.h"
#include "game/items/ResGenerator.h"

#include "tavro/EventsManager.h"

namespace Kit {

void ResourcesManager::Init(LevelBoard* owner)
{
    BaseManager::Init(owner);
    // Emptied first, so that a repeated Init does not list generators twice.
    generators.clear();
    for (const SharedPtr<LevelItem>& entry : board->items) {
        const LevelItem& item = *entry; // an empty entry throws
        if (item.templateType != "res_generator" || item.templateSubtype == "bonusgen") continue;
        // A fitting item of another class is passed over silently.
        if (SharedPtr<ResGenerator> generator = entry.DynamicCast<ResGenerator>()) generators.push_back(generator);
    }
    GetEventsManager()->AddListener(this);
}

} // namespace Kit
