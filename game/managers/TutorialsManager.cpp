#include "game/managers/TutorialsManager.h"

#include "game/LevelData.h"

#include "tavro/EventsManager.h"

namespace Kit {

void TutorialsManager::Start(LevelBoard* owner, const SharedPtr<LevelData>& levelData)
{
    board = owner;
    GetEventsManager()->AddListener(this);
    registered = true;
    steps = levelData->tutorialSteps;
    clickCount = 0;
}

void TutorialsManager::OnEvent(Event*) {}

} // namespace Kit
