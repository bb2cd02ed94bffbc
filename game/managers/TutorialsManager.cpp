/*
 * Matches game events against the level's tutorial steps and looks after the arrows that the steps
 * call for. OnEvent turns an event into a number, a name and a tag, and CheckEvent fires the first
 * step that matches. An arrow lives in one of two slots; when hidden or replaced it moves to
 * fadingArrows, where it is updated and drawn until its animation has finished. Start has to come
 * first, since it supplies the board and the steps and registers for events.
 */
#include "game/managers/TutorialsManager.h"

#include "game/IGameApp.h"
#include "game/LevelData.h"
#include "game/LevelBoard.h"
#include "game/Resources.h"
#include "game/items/Animal.h"
#include "game/managers/AnimalsManager.h"

#include "tavro/CompleteEvent.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"
#include "tavro/TagEvent.h"

namespace Kit {

namespace detail {
namespace {

// The text a tag or completion event carries; empty for other events.
std::string EventText(Event* event)
{
    if (auto* tagged = dynamic_cast<TagEvent*>(event)) return tagged->text;
    if (auto* complete = dynamic_cast<CompleteEvent*>(event)) return complete->text;
    return std::string();
}

// The stock's amount at the time the event is handled; without a stock, the amount the event
// carries.
int32_t StockAmount(Event* event, int32_t Resources::*amount)
{
    SharedPtr<Resources> stock = GetResources();
    // The member pointer picks the field, so one helper serves both food and stones.
    return stock ? (*stock).*amount : int32_t(event->param1);
}

} // namespace
} // namespace detail

TutorialsManager::~TutorialsManager() = default;

void TutorialsManager::Start(LevelBoard* owner, const SharedPtr<LevelData>& levelData)
{
    board = owner;
    clickCount = 0;
    GetEventsManager()->AddListener(this);
    registered = true;
    steps = levelData->tutorialSteps;
    // The steps are reached through pointers, so a mark left by an earlier run of the level could
    // still be set and is cleared here.
    for (const auto& step : steps)
        if (step) step->fired = false;
}

void TutorialsManager::OnEvent(Event* event)
{
    switch (event->type) {
    case EventCode::FoodChanged:
        CheckEvent(detail::StockAmount(event, &Resources::food), "resource_food", "");
        break;
    case EventCode::StonesChanged:
        CheckEvent(detail::StockAmount(event, &Resources::stones), "resource_stones", "");
        break;
    case EventCode::FirstClick:
        CheckEvent(0, "first_click", detail::EventText(event));
        break;
    case EventCode::ItemAccessible:
        CheckEvent(0, "is_accessible", detail::EventText(event));
        break;
    case EventCode::RoadWorkStarted:
        // "road" is the tag CheckEvent gives a road arrow, whatever the step's own road tag says.
        HideArrow("road");
        break;
    case EventCode::RoadSegmentComplete:
        CheckEvent(0, "road_segment_complete", "");
        break;
    case EventCode::RoadSegmentBusy:
        CheckEvent(0, "road_segment_busy", detail::EventText(event));
        break;
    case EventCode::BuildingComplete:
        CheckEvent(0, "building_complete", detail::EventText(event));
        break;
    case EventCode::BuildingBroken:
        CheckEvent(0, "on_break", detail::EventText(event));
        break;
    case EventCode::ClicksActionComplete:
        // The number handed over is the count of ClickCounted events since Start, which
        // InteractionManager sends for accepted presses.
        CheckEvent(clickCount, "clicks_action_complete", "");
        break;
    case EventCode::ActionStarted:
        HideArrow(detail::EventText(event));
        break;
    case EventCode::ClickCounted:
        ++clickCount;
        break;
    case EventCode::AnimalSpawned:
        CheckEvent(0, "on_animal", "");
        break;
    case EventCode::AnimalKicked:
        HideArrow("animal");
        break;
    case EventCode::StartClock:
        CheckEvent(0, "on_start", "");
        break;
    default:
        break;
    }
}

void TutorialsManager::CheckEvent(int32_t number, const std::string& name, const std::string& eventTag)
{
    // One event fires at most one step: the first match in list order ends the search, and later
    // matches have to wait for another event.
    for (const auto& step : steps) {
        if (!step || !step->Matches(number, name, eventTag)) continue;
        step->fired = true;
        if (IGameApp* app = GetGameApp()) app->ShowTutorial(step->image, step->text);
        if (!step->arrowTag.empty()) PointArrow(0, step->arrowTag, step->arrowSide);
        if (!step->arrowTag2.empty()) PointArrow(1, step->arrowTag2, step->arrowSide2);
        // The road arrow takes the first slot when the step has both.
        if (!step->roadTag.empty()) {
            arrowTags[0] = "road";
            // Without a board the slot still gets its new arrow, which stays hidden because
            // nothing plays it.
            TutorialArrow* arrow = NewArrow(0);
            if (board) arrow->ShowAtRoad(step->arrowSide, board->road);
        }
        return;
    }
}

void TutorialsManager::PointArrow(int slot, const std::string& arrowTag, const std::string& side)
{
    // The tag is noted even if no target is found, and HideArrow later finds the slot by it.
    arrowTags[slot] = arrowTag;
    TutorialArrow* arrow = NewArrow(slot);
    const LevelItem* target = nullptr;
    SharedPtr<LevelItem> item; // keeps the target alive while the arrow is placed
    if (arrowTag == "animal") {
        // The animal is looked up through its manager rather than by tag. Having no board counts
        // as having no manager.
        SharedPtr<AnimalsManager> animals = board ? board->GetAnimalsManager() : SharedPtr<AnimalsManager>();
        if (!animals) FatalDataError("TutorialsManager::CheckEvent AnimalsManager is not valid");
        target = animals->GetCurrentAnimal().Get();
    } else if (board) {
        item = board->FindItemByTag(arrowTag);
        target = item.Get();
    }
    // A null target is allowed: the new arrow then stays hidden in its slot.
    arrow->ShowAtItem(side, target);
}

void TutorialsManager::RetireArrow(int slot)
{
    if (!arrows[slot]) return;
    arrows[slot]->Retire();
    // The move leaves the slot empty, so the arrow is updated and drawn from the fading list alone
    // and the slot is free for a new one.
    fadingArrows.push_back(std::move(arrows[slot]));
}

TutorialArrow* TutorialsManager::NewArrow(int slot)
{
    // The old arrow is handed over first, so it can fade out while its successor appears;
    // overwriting the slot would cut it off.
    RetireArrow(slot);
    arrows[slot] = std::make_unique<TutorialArrow>();
    return arrows[slot].get();
}

void TutorialsManager::HideArrow(const std::string& arrowTag)
{
    // Both slots are checked, since both arrows may carry the same tag. An empty tag matches just
    // unused slots, where RetireArrow has nothing to do.
    for (int slot = 0; slot < 2; ++slot) {
        if (arrowTags[slot] != arrowTag) continue;
        arrowTags[slot].clear();
        RetireArrow(slot);
    }
}

void TutorialsManager::Update(int32_t elapsedMs)
{
    for (const auto& arrow : arrows)
        if (arrow) arrow->Update(elapsedMs);
    for (const auto& arrow : fadingArrows)
        arrow->Update(elapsedMs);
    // Removal comes after the updates, so an arrow that has finished by then is not drawn again.
    fadingArrows.remove_if([](const std::unique_ptr<TutorialArrow>& arrow) { return arrow->finished; });
}

void TutorialsManager::Draw(Graphics& g)
{
    for (const auto& arrow : arrows)
        if (arrow) arrow->Draw(g);
    // Drawn second, so fading arrows lie over the current ones.
    for (const auto& arrow : fadingArrows)
        arrow->Draw(g);
}

} // namespace Kit
