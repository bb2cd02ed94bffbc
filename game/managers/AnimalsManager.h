// The wild animals of a level: their settings, spawn cells and the animal on the board.
#pragma once

#include "game/TemplateMap.h"
#include "game/managers/BaseManager.h"

#include "tavro/EventsManager.h"

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kit {

class LevelItem;

class AnimalsManager : public BaseManager
{
public:
    AnimalsManager() = default;
    // Stores the board and registers for events.
    void Init(LevelBoard* owner) override
    {
        BaseManager::Init(owner);
        GetEventsManager()->AddListener(this);
    }
    // Stores the wild-animal settings; the first spawn waits the latency.
    virtual void Setup(const std::string& animal, const std::string& tooltip, int32_t genMinMs, int32_t genMaxMs,
                       int32_t shots, int32_t latencyMs, const std::vector<std::pair<int32_t, int32_t>>& cells,
                       const TemplateMap& levelTemplates);

    // The animal on the board, or null.
    LevelItem* GetCurrentAnimal() const { return currentAnimal.Get(); }

    std::string animalName;
    std::string tooltipId;
    int32_t genMinMs = 0;
    int32_t genMaxMs = 0;
    int32_t shotsCount = 0;
    int32_t latencyMs = 0;
    std::vector<std::pair<int32_t, int32_t>> spawnCells; // (row, column)
    TemplateMap templates;
    int32_t spawnTimerMs = 0; // until the next spawn
    bool setUp = false;
    SharedPtr<LevelItem> currentAnimal; // the animal on the board, or empty
};

} // namespace Kit
