// The tutorial steps of a level: it listens to the events and fires the first step whose condition
// the event satisfies.
#pragma once

#include "game/TutorialTask.h"
#include "game/managers/BaseManager.h"

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class LevelData;

namespace Kit {

class TutorialsManager : public BaseManager
{
public:
    TutorialsManager() = default;
    // Stores the board, registers for events and takes the level's tutorial steps, none of them
    // fired yet (the click count starts at 0).
    virtual void Start(LevelBoard* owner, const SharedPtr<LevelData>& levelData);
    // Turns the event into a condition name, a number and a tag and checks the steps; three
    // events free an arrow slot instead, and event 54 counts a click.
    void OnEvent(Event* event) override;
    // Fires the first step, in list order, that the event satisfies: the tutorial popup shows its
    // image and text, and its arrow tags take their slots. One event fires at most one step.
    void CheckEvent(int32_t number, const std::string& name, const std::string& eventTag);
    // Frees every arrow slot that points at the tag.
    void HideArrow(const std::string& arrowTag);

    std::vector<SharedPtr<TutorialTask>> steps;
    int32_t clickCount = 0;
    // What each arrow slot points at: an item tag, "animal" or "road"; empty when free.
    std::string arrowTags[2];
    bool registered = false;
};

} // namespace Kit
