// The tutorial steps of a level: it listens to the events and fires the steps whose condition
// matches.
#pragma once

#include "game/TutorialTask.h"
#include "game/managers/BaseManager.h"

#include "tavro/EventListener.h"
#include "tavro/SharedPtr.h"

#include <cstdint>
#include <vector>

class LevelData;

namespace Kit {

class TutorialsManager : public BaseManager, public EventListener
{
public:
    TutorialsManager() = default;
    // Stores the board, registers for events and takes the level's tutorial steps (the click count
    // starts at 0).
    virtual void Start(LevelBoard* owner, const SharedPtr<LevelData>& levelData);
    void OnEvent(Event* event) override;

    std::vector<SharedPtr<TutorialTask>> steps;
    int32_t clickCount = 0;
    bool registered = false;
};

} // namespace Kit
