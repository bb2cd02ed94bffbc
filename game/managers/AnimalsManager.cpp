#include "game/managers/AnimalsManager.h"

namespace Kit {

void AnimalsManager::Setup(const std::string& animal, const std::string& tooltip, int32_t genMin, int32_t genMax,
                           int32_t shots, int32_t latency, const std::vector<std::pair<int32_t, int32_t>>& cells,
                           const TemplateMap& levelTemplates)
{
    animalName = animal;
    tooltipId = tooltip;
    genMinMs = genMin;
    genMaxMs = genMax;
    shotsCount = shots;
    latencyMs = latency;
    spawnCells = cells;
    templates = levelTemplates;
    spawnTimerMs = latency;
    setUp = true;
}

} // namespace Kit
