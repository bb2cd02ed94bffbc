// The tutorial steps of a level: it listens to the events, fires the first step whose condition
// the event satisfies and points the step's arrows at items, the wild animal or the road.
#pragma once

#include "game/TutorialTask.h"
#include "game/managers/BaseManager.h"
#include "game/managers/TutorialArrow.h"

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>
#include <list>
#include <memory>
#include <vector>

class LevelData;

namespace Kit {

class TutorialsManager : public BaseManager
{
public:
    TutorialsManager() = default;
    // Deletes the arrows of both slots and the fading ones.
    ~TutorialsManager() override;
    // Stores the board, registers for events and takes the level's tutorial steps, none of them
    // fired yet (the click count starts at 0).
    virtual void Start(LevelBoard* owner, const SharedPtr<LevelData>& levelData);
    // Turns the event into a condition name, a number and a tag and checks the steps; three
    // events free an arrow slot instead, and event 54 counts a click.
    void OnEvent(Event* event) override;
    // Fires the first step, in list order, that the event satisfies: the tutorial popup shows its
    // image and text, and its arrow tags take their slots with fresh arrows (the road arrow takes
    // the first slot). One event fires at most one step.
    void CheckEvent(int32_t number, const std::string& name, const std::string& eventTag);
    // Frees every arrow slot that points at the tag; its arrow fades out.
    void HideArrow(const std::string& arrowTag);
    // Retires the slot's arrow (its tag stays) and puts a new, hidden one in its place.
    TutorialArrow* NewArrow(int slot);
    // Steps the arrows, then deletes the fading ones whose hide animation has ended.
    void Update(int32_t elapsedMs) override;
    // The arrows of both slots, then the fading ones.
    void Draw(Graphics& g) override;

    std::vector<SharedPtr<TutorialTask>> steps;
    int32_t clickCount = 0;
    // What each arrow slot points at: an item tag, "animal" or "road"; empty when free.
    std::string arrowTags[2];
    // The arrow shown in each slot, and the retired ones playing their hide animation (owned).
    std::unique_ptr<TutorialArrow> arrows[2];
    std::list<std::unique_ptr<TutorialArrow>> fadingArrows;
    bool registered = false;

private:
    // Points a fresh arrow of the slot at the tag's item, or at the wild animal for "animal".
    void PointArrow(int slot, const std::string& arrowTag, const std::string& side);
    // Moves the slot's arrow, if any, to the fading ones with its hide animation.
    void RetireArrow(int slot);
};

} // namespace Kit
