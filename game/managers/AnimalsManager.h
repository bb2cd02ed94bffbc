// The wild animals of a level: their settings and spawn cells, the timer that brings the next
// animal out, and the animal on the board.
#pragma once

#include "game/TemplateMap.h"
#include "game/managers/BaseManager.h"

#include "tavro/EventsManager.h"
#include "tavro/IGenerateListener.h"
#include "tavro/NGenerateTimer.h"
#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kit {

class Animal;

// Idle until event 64 starts the spawn timer; it stands still while an animal is on the board and
// counts again once that animal has left (event 61). Events 65 to 68 stop it; a standing animal
// stays.
class AnimalsManager : public BaseManager, public IGenerateListener
{
public:
    using Cell = std::pair<int32_t, int32_t>; // (row, column)

    AnimalsManager();
    ~AnimalsManager() override;

    // Stores the board, forgets the cells and templates, and registers for events.
    void Init(LevelBoard* owner) override;
    // Stores the level's wild-animal settings (the cells copied) and sets the spawn timer up: the
    // latency as first delay, the interval between genMin and genMax. The timer is not started.
    // The tooltip id is kept but not used.
    virtual void Setup(const std::string& animal, const std::string& tooltip, int32_t genMin, int32_t genMax,
                       int32_t shots, int32_t latency, const std::vector<Cell>& cells,
                       const TemplateMap& levelTemplates);
    // Steps the spawn timer.
    void Update(int32_t elapsedMs) override;
    // 64 starts the timer, 61 takes the animal off and counts again, 65 to 68 stop the timer.
    void OnEvent(Event* event) override;
    // The spawn timer fired: an animal on a free spawn cell, or the same interval again.
    void OnGenerate() override;

    SharedPtr<Animal> GetCurrentAnimal() const { return currentAnimal; }
    // The spawn cells the last accessibility flood reached, in list order.
    std::vector<Cell> CollectFreeSpawnCells() const;
    bool HasFreeSpawnCell() const { return !CollectFreeSpawnCells().empty(); }
    // One of the free spawn cells, each equally likely (there must be one).
    Cell PickSpawnCell() const;
    // A new animal of the level's kind, set up on the board.
    SharedPtr<Animal> CreateAnimal();

    std::vector<Cell> spawnCells;
    std::string animalName;
    std::string tooltipId;
    int32_t genMinMs = 0;
    int32_t genMaxMs = 0;
    int32_t shotsCount = 0;
    int32_t latencyMs = 0;
    NGenerateTimer spawnTimer;
    TemplateMap templates;
    SharedPtr<Animal> currentAnimal; // the animal on the board, or empty
};

} // namespace Kit
