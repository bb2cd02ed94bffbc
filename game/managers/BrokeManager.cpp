/*
 * Breaks buildings on a schedule read from XML. LoadSchedule keeps the entries that match a
 * building, and the events for finished building work enable them and arm the countdown. Update
 * counts towards the current task's time and then has AnnounceBreak start an earthquake. The end
 * of the quake breaks the building, arms the countdown again and selects the next task. The flag
 * active says whether the countdown runs, and currentIndex names the task it runs for.
 */
#include "game/managers/BrokeManager.h"

#include "game/EarthQuake.h"
#include "game/LevelBoard.h"
#include "game/items/buildings/Building.h"

#include "tavro/CompleteEvent.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/TagEvent.h"
#include "tavro/XmlLoad.h"

#include <pugixml.hpp>

#include <string>

namespace Kit {

const char* const BrokeManager::kFile = "res/xml/broken.xml";

namespace {

int32_t StatusOf(const SharedPtr<LevelItem>& item)
{
    // An empty item or one that is not a building gives 0.
    const auto* building = dynamic_cast<const Building*>(item.Get());
    return building ? building->status : 0;
}

} // namespace

void BrokeManager::LoadSchedule(LevelBoard* owner, int32_t level)
{
    board = owner;
    levelIndex = level;
    active = delayed = false;
    elapsedMs = 0;
    currentIndex = -1;
    GetEventsManager()->AddListener(this);
    tasks.clear();

    pugi::xml_document doc;
    // The file is optional; without it the schedule stays empty and the events find nothing to do.
    if (!LoadOptionalXmlDocument(doc, kFile)) return;
    const std::string index = std::to_string(level);
    for (pugi::xml_node levelNode = doc.child("broken").first_child(); levelNode;
         levelNode = levelNode.next_sibling()) {
        // Compared as text, so "03" does not match level 3. The loop goes on after a match, so
        // several nodes of one level add up.
        if (std::string(levelNode.attribute("index").as_string()) != index) continue;
        for (pugi::xml_node entry = levelNode.first_child(); entry; entry = entry.next_sibling()) {
            if (entry.type() != pugi::node_element) continue;
            pugi::xml_attribute countAttribute = entry.attribute("count");
            // A missing time is 0 and a missing count is 10000, while a count that is present but
            // not a number reads as 0 and so never breaks anything.
            tasks.push_back(MakeShared<BrokeTask>(entry.attribute("building_tag").as_string(),
                                                  entry.attribute("time_ms").as_int(0),
                                                  countAttribute ? countAttribute.as_int(0) : 10000));
        }
    }
    // Entries without a building of their tag (an empty tag, no item, or an item that is not a
    // building) can never break anything.
    std::vector<SharedPtr<BrokeTask>> kept;
    for (const auto& task : tasks) {
        if (task->buildingTag.empty()) continue;
        task->building = FindItemByTag(task->buildingTag);
        if (task->building && dynamic_cast<Building*>(task->building.Get())) kept.push_back(task);
    }
    tasks.swap(kept);
}

void BrokeManager::OnEvent(Event* event)
{
    switch (event->type) {
    case EventCode::BuildingWorkDone:
        if (!tasks.empty())
            if (auto* tagged = dynamic_cast<TagEvent*>(event)) OnTaggedEvent(tagged->text);
        break;
    case EventCode::BuildingComplete:
        if (!tasks.empty())
            if (auto* complete = dynamic_cast<CompleteEvent*>(event)) OnTaggedEvent(complete->text);
        break;
    case EventCode::EarthquakeEnded: OnQuakeEnded(); break;
    default: break;
    }
}

void BrokeManager::OnTaggedEvent(const std::string& tag)
{
    if (!tag.empty()) EnableTask(tag);
    // A countdown that is already running is left alone, as Arm would set it back to zero.
    if (!active) Arm();
}

void BrokeManager::EnableTask(const std::string& tag)
{
    for (size_t i = 0; i < tasks.size(); ++i) {
        // Only the first task with the tag is enabled. The first task ever enabled also becomes
        // the current one; later ones wait for SelectNextTask.
        if (tasks[i]->buildingTag != tag) continue;
        tasks[i]->enabled = true;
        if (currentIndex == -1) currentIndex = int32_t(i);
        return;
    }
}

void BrokeManager::Arm()
{
    for (const auto& task : tasks) {
        // Looser than IsBreakable, which wants a normal building: the countdown may be armed
        // earlier, but Update lets no time pass until some task is breakable.
        if (task->enabled && task->count > 0 && StatusOf(task->building) != BuildingBroken) {
            active = true;
            delayed = false;
            elapsedMs = 0;
            return;
        }
    }
}

bool BrokeManager::IsBreakable(const BrokeTask& task) const
{
    return task.enabled && task.count > 0 && StatusOf(task.building) == BuildingNormal;
}

bool BrokeManager::HasBreakableTask() const
{
    for (const auto& task : tasks)
        if (IsBreakable(*task)) return true;
    return false;
}

SharedPtr<BrokeTask> BrokeManager::GetCurrentTask() const
{
    if (currentIndex < 0 || size_t(currentIndex) >= tasks.size()) return SharedPtr<BrokeTask>();
    return tasks[size_t(currentIndex)];
}

void BrokeManager::SelectNextTask()
{
    const int32_t n = int32_t(tasks.size());
    if (n < 2) return;
    for (int32_t step = 0; step < n; ++step) {
        // Tries the tasks after the current one and comes to the current one last: with three
        // tasks and index 2, the order is 0, 1, 2. If none is breakable, a valid index ends where
        // it began.
        currentIndex = ((currentIndex < 0 ? -1 : currentIndex) + 1) % n;
        if (IsBreakable(*tasks[size_t(currentIndex)])) return;
    }
}

void BrokeManager::Update(int32_t ms)
{
    if (!active || !HasBreakableTask()) return;
    elapsedMs += ms;
    SharedPtr<BrokeTask> task = GetCurrentTask();
    if (!task) return;
    // The current task has no breaks left or its building is already broken, so the count starts
    // again from zero for the next task.
    if (task->count <= 0 || StatusOf(task->building) == BuildingBroken) {
        Arm();
        SelectNextTask();
        task = GetCurrentTask();
        if (!task) return;
    }
    if (elapsedMs < task->timeMs) return;
    auto* building = dynamic_cast<Building*>(task->building.Get());
    // A building that cannot break now is asked again after 50 ms, and once it can, it gets 5000
    // ms more. With a time of 30000, a refusal at 30000 moves it to 30050, consent there moves it
    // to 35050, and the break is announced then.
    if (building && building->CanBreak()) {
        if (delayed) {
            task->timeMs = elapsedMs + 5000;
            delayed = false;
        } else {
            // Stops the countdown during the quake; Arm in OnQuakeEnded sets it going again.
            active = false;
            AnnounceBreak();
        }
    } else {
        delayed = true;
        task->timeMs = elapsedMs + 50;
    }
}

void BrokeManager::AnnounceBreak()
{
    if (!HasBreakableTask()) return;
    SharedPtr<BrokeTask> task = GetCurrentTask();
    if (!task) return;
    SharedPtr<LevelItem> item = FindItemByTag(task->buildingTag);
    if (!item) return;
    item->breakPending = true;
    if (board && board->earthQuake) board->earthQuake->Start(board, 3.0f);
}

void BrokeManager::OnQuakeEnded()
{
    if (HasBreakableTask()) {
        SharedPtr<BrokeTask> task = GetCurrentTask();
        SharedPtr<LevelItem> item = task ? FindItemByTag(task->buildingTag) : SharedPtr<LevelItem>();
        if (auto* building = dynamic_cast<Building*>(item.Get())) {
            building->Break();
            building->breakPending = false;
            // Counted off when the building really breaks, not when the quake is announced, and
            // before Arm and SelectNextTask look at the count.
            if (task->count > 0) --task->count;
        }
    }
    Arm();
    SelectNextTask();
}

SharedPtr<LevelItem> BrokeManager::FindItemByTag(const std::string& tag) const
{
    if (!board) return SharedPtr<LevelItem>();
    // The first match in item order wins. An empty tag would match an item without a tag, which is
    // why LoadSchedule drops such entries first.
    for (const auto& item : board->items)
        if (item && item->tag == tag) return item;
    return SharedPtr<LevelItem>();
}

} // namespace Kit
