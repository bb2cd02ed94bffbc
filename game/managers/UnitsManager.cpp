/*
 * Keeps a level's workers and turns orders into walks: an order picks a free worker, checks the
 * stock, asks the board for a path, and only then pays and sends the worker off. What the workers
 * achieve comes back as events, and OnEvent credits the goods, reports task items or moves the
 * road on to its next section. Orders start from the castle's start cell, which Init works out, so
 * Init has to run first. A worker is free while its busy flag is clear; the castle's face count
 * and the cursor merely mirror that flag and are refreshed by explicit calls.
 */
#include "game/managers/UnitsManager.h"

#include <cstdio>
#include <string>

#include "game/IGameApp.h"
#include "game/LevelBoard.h"
#include "game/NPlayer.h"
#include "game/Resources.h"
#include "game/items/Artefakt.h"
#include "game/items/ResGenerator.h"
#include "game/items/buildings/Building.h"
#include "game/units/UserUnit.h"

#include "duzeze/appframework/app/AppBase.h"
#include "tavro/CompleteEvent.h"
#include "tavro/Event.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"
#include "tavro/TagEvent.h"

#include <algorithm>

namespace Kit {

namespace {

// Workers that Init creates on the valley board. Other boards begin with one and gain more through
// BuildingLevelSet events.
constexpr int32_t kValleyWorkers = 10;

// The images and sounds of the worker's states, in the order they are registered.
struct StateStrip
{
    int32_t state;
    const char* image;
    const char* sound;
    // Both frames go to SetStateAnimation, one on each side of the sound. The rows that name a
    // sound have a frame1 of 0 or more, and only the gathering row sets frame2 as well.
    int32_t frame1;
    int32_t frame2;
};

// UnitIdle has no row, although CreateUnit and CelebrateWin put workers into it. A new state that
// needs its own image or sound gets a row here, and CreateUnit picks it up by itself.
const StateStrip kStrips[] = {
    {UnitWalking, "IMG_SH_PERS_PORTER_RUN", "", -1, -1},
    {UnitArrived, "IMG_SH_PERS_PORTER_RUN", "", -1, -1},
    {UnitBuilding, "IMG_SH_PERS_PORTER_REPAIR", "SND_BUILD_REPAIR", 4, -1},
    {UnitChopping, "IMG_SH_PERS_PORTER_CHOP", "", -1, -1},
    {UnitBridge, "IMG_SH_PERS_WORKER_BUILD", "SND_BUILD_BRIDGE", 4, -1},
    {UnitHacking, "IMG_SH_PERS_PORTER_HACK", "", -1, -1},
    {UnitHome, "IMG_SH_PERS_PORTER_RUN", "", -1, -1},
    {UnitHomeWithBag, "IMG_SH_PERS_PORTER_RUN_BAG", "", -1, -1},
    {UnitBoat, "IMG_SH_PERS_ON_BOAT", "", -1, -1},
    {UnitBoatBag, "IMG_SH_PERS_ON_BOAT_BAG", "", -1, -1},
    {UnitBalloon, "IMG_SH_PERS_ON_BALLOON", "", -1, -1},
    {UnitBalloonBag, "IMG_SH_PERS_ON_BALLOON_BAG", "", -1, -1},
    {UnitTaking, "IMG_SH_PERS_PORTER_RUN", "", -1, -1},
    {UnitTakingBonus, "IMG_SH_PERS_PORTER_RUN", "", -1, -1},
    {UnitGathering, "IMG_SH_PERS_PORTER_GATHER", "SND_GATHER_BERRY", 1, 9},
    {UnitDigging, "IMG_SH_PERS_PORTER_DIG", "", -1, -1},
    {UnitRoad, "IMG_SH_PERS_WORKER_BUILD", "", -1, -1},
    {UnitHappy, "IMG_SH_PERS_PORTER_HAPPY", "", -1, -1},
};

// The cast is checked at run time, so an item of another type gives null; callers test the result
// before they use it.
Building* AsBuilding(const SharedPtr<LevelItem>& item)
{
    return dynamic_cast<Building*>(item.Get());
}

} // namespace

// One switch for all managers, read in Init; changing it later neither adds nor removes workers.
bool UnitsManager::staffed = true;

void UnitsManager::Init(LevelBoard* owner)
{
    // The base class comes first because it stores the board, which the lines below read.
    BaseManager::Init(owner);
    units.clear();
    roadWorker.Reset();
    castle = board->GetCastle();
    if (!castle && staffed) {
        // The board's items came from its level file, which holds no castle.
        char file[48];
        // Level index 3 gives "level03.xml". The longest possible int still fits: 20 characters,
        // 11 for the number, 4 for the extension and the closing zero make 36 of the 48.
        std::snprintf(file, sizeof file, "res/xml/levels/level%02d.xml", int(board->levelIndex));
        FatalDataError(std::string(board->valleyMode ? "res/xml/levels/level_valley.xml" : file) +
                       ": No main CASTLE on level! (no item of the castle's template)");
    }
    // The start cell is relative to the castle: a castle in row 3 with a "start_y" of 2 gives
    // start row 5. The fallback of 0 serves boards that run unstaffed without a castle.
    startRow = castle ? castle->cellRow + castle->GetGameValueInt("start_y") : 0;
    startColumn = castle ? castle->cellColumn + castle->GetGameValueInt("start_x") : 0;
    // Offsets from the castle's cell as (row, column), listed from left to right with the middle
    // spot at index 2; GetCelebrationSpots relies on this order to centre a small group.
    celebrationSpots = {{5, -1}, {6, 1}, {7, 3}, {6, 5}, {5, 7}};
    const int32_t count = !staffed ? 0 : board->valleyMode ? kValleyWorkers : 1;
    // The castle must already be set here, since CreateUnit writes the idle count into it.
    for (int32_t i = 0; i < count; ++i)
        CreateUnit();
    board->road.SelectNextSection();
    GetEventsManager()->AddListener(this);
}

// Works without a board too: the worker then gets a minimum building time of 0 and is added only
// to this manager's list.
SharedPtr<UserUnit> UnitsManager::CreateUnit()
{
    SharedPtr<UserUnit> worker(new UserUnit());
    worker->board = board;
    worker->manager = this;
    worker->busy = false;
    for (const StateStrip& strip : kStrips)
        worker->SetStateAnimation(strip.state, LookupImage(strip.image, true), strip.frame1, strip.sound,
                                  strip.frame2);
    worker->SetCellPosition(0, 0);
    worker->SetState(UnitIdle, -1);
    worker->minTimeInBuilding = board ? board->GetSettingInt("min_time_worker_in_building") : 0;
    // The worker has to be in the list before the idle count is refreshed, or the castle would
    // show one face too few.
    units.push_back(SharedPtr<BaseUnit>(worker));
    if (board) board->AddUnit(SharedPtr<BaseElement>(worker));
    RefreshCastleIdleCount();
    return worker;
}

void UnitsManager::Update(int32_t elapsedMs)
{
    // Goes by index and holds its own reference to the unit, so the loop stays valid if an update
    // leads to CreateUnit and the list grows and moves in memory.
    for (size_t i = 0; i < units.size(); ++i) {
        const SharedPtr<BaseUnit> unit = units[i];
        unit->Update(elapsedMs);
    }
}

void UnitsManager::Draw(Graphics& g)
{
    for (size_t i = 0; i < units.size(); ++i) {
        const SharedPtr<BaseUnit> unit = units[i];
        unit->Draw(g);
    }
}

// Takes the first free worker in list order, so the earliest created ones are sent first. The
// result is empty when all are busy, and nothing is reserved: the worker stays free until it is
// sent.
SharedPtr<BaseUnit> UnitsManager::GetFreeUnit()
{
    for (const auto& unit : units)
        if (!unit->busy) return unit;
    return SharedPtr<BaseUnit>();
}

int32_t UnitsManager::CountIdleUnits()
{
    int32_t count = 0;
    for (const auto& unit : units)
        if (!unit->busy) ++count;
    return count;
}

bool UnitsManager::HasFreeUnit()
{
    return bool(GetFreeUnit());
}

// One road worker at a time: roadWorker is set in BuildRoad and cleared by RoadSegmentComplete,
// and until then further road orders are refused even if others are idle.
bool UnitsManager::CanBuildRoad()
{
    if (roadWorker) return false;
    return HasFreeUnit();
}

bool UnitsManager::IsCellFree(int32_t row, int32_t column)
{
    for (const auto& unit : units)
        if (unit && unit->cellRow == row && unit->cellColumn == column) return false;
    return true;
}

// Nothing calls this automatically when a busy flag changes, so code that sends, frees or adds a
// worker has to call it afterwards. Without a castle it does nothing.
void UnitsManager::RefreshCastleIdleCount()
{
    if (Building* home = AsBuilding(castle)) home->workerFaces = CountIdleUnits();
}

// The worker is looked for before the stock is checked, so with nobody free the order ends quietly
// and no resource source blinks.
bool UnitsManager::OrderItem(const SharedPtr<LevelItem>& item)
{
    const SharedPtr<BaseUnit> worker = GetFreeUnit();
    if (!worker || !item) return false;
    // SendWorker switches an item off once a worker is on the way, so a second order on the same
    // item stops here and is not paid twice.
    if (!item->IsActive() || item->breakPending) return false;
    const int32_t food = item->needs.food, wood = item->needs.wood, gold = item->needs.gold,
                  stones = item->needs.stones;
    if (!board->valleyMode) {
        const SharedPtr<Resources> stock = GetResources();
        // One short resource refuses the whole order. With 3 wood in stock and needs of 5 wood and
        // 2 food, the order fails even if there is plenty of food, and the sources of what is
        // missing blink.
        if (food > stock->food || wood > stock->wood || gold > stock->gold || stones > stock->stones) {
            int32_t missFood = 0, missWood = 0, missGold = 0, missStones = 0;
            stock->GetMissing(food, wood, gold, stones, missFood, missWood, missGold, missStones);
            board->BlinkResourceSources(missFood, missWood, missGold, missStones);
            return false;
        }
    }
    const std::string& itemKind = item->kind;
    // Stays true for a kind that none of the branches below handles: the order then counts as
    // accepted although no worker leaves and nothing is paid.
    bool sent = true;
    if (itemKind == "TREE" || itemKind == "RESOURCE" || itemKind == "BONUS" || itemKind == "OBSTACLE" ||
        itemKind == "BRIDGE" || itemKind == "ARTEFAKT") {
        sent = SendWorker(worker, item);
    } else if (itemKind == "BUILDING") {
        Building* building = AsBuilding(item);
        // The checks run from left to right, so SendWorker, which pays, is reached only by a
        // building that accepts work.
        sent = building && building->CanOrderWork() && SendWorker(worker, item);
        if (sent) NPlayer::Instance()->PlaySound("SND_B_BUILD_BTN");
    } else if (itemKind == "RES_GENERATOR") {
        // Only a full bush can be gathered.
        const auto* generator = dynamic_cast<const ResGenerator*>(item.Get());
        sent = generator && generator->isBush && generator->cropReady && SendWorker(worker, item);
    }
    if (!sent) return false;
    RefreshCastleIdleCount();
    return true;
}

// Expects a free worker and a stock that OrderItem has already compared with the needs; the
// amounts are not checked again here.
bool UnitsManager::SendWorker(const SharedPtr<BaseUnit>& worker, const SharedPtr<LevelItem>& item)
{
    if (board->winPending) return false;
    // The walk begins at the start cell, so the worker is placed there before the path is
    // searched.
    worker->SetCellPosition(startRow, startColumn);
    const std::vector<LevelBoard::Cell> path =
        board->FindPathToItem(false, SharedPtr<BaseElement>(worker), item);
    // Only a walk that can start is paid for: the path must hold a cell besides the start cell.
    bool leaves = false;
    // With the start at (4, 7), a path of just (4, 7) or an empty one is refused, while (4, 7),
    // (4, 8) lets the worker leave.
    for (const auto& cell : path)
        if (cell.first != startRow || cell.second != startColumn) leaves = true;
    if (!leaves) return false;
    if (!board->valleyMode)
        GetResources()->AddAll(-item->needs.food, -item->needs.wood, -item->needs.gold, -item->needs.stones);
    GetEventsManager()->SendComplete(EventCode::FirstClick, this, item->tag, 0);
    item->SetActive(false);
    worker->GoTo(path, item);
    return true;
}

// Called when a worker is back with its target. Resources, gatherable crops, obstacles and trees
// add to the stock, an artefact only raises an event, and other kinds bring nothing.
void UnitsManager::CreditGoods(const SharedPtr<LevelItem>& item)
{
    if (!item) return;
    const std::string& itemKind = item->kind;
    if (itemKind == "RESOURCE" || itemKind == "RES_GENERATOR" || itemKind == "OBSTACLE" ||
        itemKind == "TREE") {
        if (board->valleyMode) return;
        // The order food, wood, gold, stones also gives the resource numbers 0 to 3 that ShowGain
        // receives below, so the two must stay in step.
        int32_t amounts[4] = {item->gives.food, item->gives.wood, item->gives.gold, item->gives.stones};
        const int32_t bonus = board->GetGainBonus();
        // The bonus goes only to resources the item really gives: 3 food and 0 wood with a bonus
        // of 1 become 4 food and 0 wood.
        for (int32_t& amount : amounts)
            if (amount != 0) amount += bonus;
        const SharedPtr<Resources> stock = GetResources();
        stock->AddFood(amounts[0]);
        stock->AddWood(amounts[1]);
        stock->AddGold(amounts[2]);
        stock->AddStones(amounts[3]);
        Building* home = AsBuilding(castle);
        for (int32_t resKind = 0; resKind < 4; ++resKind)
            if (amounts[resKind] != 0 && home) home->ShowGain(amounts[resKind], resKind);
    } else if (itemKind == "ARTEFAKT") {
        // The event carries the item as a plain pointer in a number, which does not keep the item
        // alive.
        GetEventsManager()->Send(EventCode::ArtefactDelivered, this, 0, intptr_t(item.Get()));
    }
}

void UnitsManager::RefreshCursor()
{
    IGameApp* app = GetGameApp();
    if (app && app->HasCustomCursors()) app->SetBusyCursor(!HasFreeUnit());
}

void UnitsManager::OnEvent(Event* event)
{
    NPlayer* player = NPlayer::Instance();
    switch (event->type) {
    case EventCode::UnitDeliveredGoods: {
        // The sender is used only when it is found in this manager's list, so a worker from
        // elsewhere credits nothing. The target still names the item the worker was sent to.
        if (BaseUnit* worker = static_cast<BaseUnit*>(event->sender); worker && board)
            for (const auto& unit : units)
                if (unit.Get() == worker) CreditGoods(unit->target);
        RefreshCastleIdleCount();
        player->PlaySound("SND_WORKER_IN");
        break;
    }
    case EventCode::UnitEnteredBuilding: {
        player->PlaySound("SND_WORKER_IN");
        if (BaseUnit* worker = static_cast<BaseUnit*>(event->sender))
            for (const auto& unit : units)
                if (unit.Get() == worker && unit->target) unit->target->NotifyTaskItemDone();
        RefreshCastleIdleCount();
        break;
    }
    case EventCode::UnitFreed:
        RefreshCastleIdleCount();
        RefreshCursor();
        break;
    case EventCode::ObstacleCleared:
    case EventCode::WoodObstacleChopped:
    case EventCode::BridgeBuilt:
    case EventCode::ArtefactDugOut:
    case EventCode::ResourceGathered:
    case EventCode::DigDone:
        player->PlaySound("SND_UNIT_ACTION_COMPLETE");
        break;
    case EventCode::RoadSegmentComplete: {
        player->PlaySound("SND_UNIT_ACTION_COMPLETE");
        // Clearing the road worker comes before everything else here because CanBuildRoad refuses
        // new road orders while it is set.
        roadWorker.Reset();
        board->road.SelectNextSection();
        CheckRoadComplete();
        // Empty once the road is finished, and then no warning is sent. Otherwise the next section
        // is probed from the start cell, and an empty path means something blocks the way: first a
        // bridge before the section is announced, if there is one, then the item on the section
        // itself.
        const SharedPtr<RoadSection> section = board->road.GetFirstEmptySection();
        if (section && board
                           ->FindPath(false, section->row, section->column, startRow, startColumn,
                                      SharedPtr<LevelItem>())
                           .empty()) {
            EventsManager* events = GetEventsManager();
            if (const SharedPtr<RoadSection> bridge = board->road.GetBridgeBeforeNextSection()) {
                const SharedPtr<LevelItem> onBridge = board->GetCellItem(bridge->row, bridge->column);
                events->SendTag(EventCode::RoadSegmentBusy, this, onBridge ? onBridge->tag : std::string(),
                                0);
            }
            const SharedPtr<LevelItem> onSection = board->GetCellItem(section->row, section->column);
            events->SendTag(EventCode::RoadSegmentBusy, this, onSection ? onSection->tag : std::string(), 0);
        }
        break;
    }
    case EventCode::BuildingLevelSet: {
        // The event gives the total number of workers wanted, not how many to add: with 2 workers,
        // a value of 3 creates one and a value of 1 changes nothing, since workers are never
        // removed here.
        const int64_t wanted = int64_t(event->param1);
        while (int64_t(units.size()) < wanted)
            CreateUnit();
        break;
    }
    case EventCode::ClickCounted:
        RefreshCursor();
        break;
    case EventCode::StartClock:
        RefreshCastleIdleCount();
        break;
    default:
        break;
    }
}

// Unlike OrderItem, this checks the stock before looking for a worker, so missing resources blink
// even while everyone is busy.
bool UnitsManager::BuildRoad()
{
    if (!board->running) return false;
    const int32_t stones = board->GetSettingInt("road_stones"), gold = board->GetSettingInt("road_gold"),
                  food = board->GetSettingInt("road_food"), wood = board->GetSettingInt("road_wood");
    const int32_t buildMs = board->GetSettingInt("road_build_ms");
    const SharedPtr<Resources> stock = GetResources();
    if (stones > stock->stones || gold > stock->gold || food > stock->food || wood > stock->wood) {
        int32_t missFood = 0, missWood = 0, missGold = 0, missStones = 0;
        stock->GetMissing(food, wood, gold, stones, missFood, missWood, missGold, missStones);
        board->BlinkResourceSources(missFood, missWood, missGold, missStones);
        return false;
    }
    if (!CanBuildRoad()) return false;
    const SharedPtr<BaseUnit> worker = GetFreeUnit();
    const SharedPtr<RoadSection> section = board->road.GetFirstEmptySection();
    if (!worker || !section) return false;
    worker->SetCellPosition(startRow, startColumn);
    std::vector<LevelBoard::Cell> path = board->FindPath(
        false, section->row, section->column, worker->cellRow, worker->cellColumn, SharedPtr<LevelItem>());
    // Read before the section is marked busy and the next one is selected, so the worker and the
    // events get the number of the section ordered now.
    const int32_t index = board->road.GetFirstEmptySectionIndex();
    if (path.empty()) {
        GetEventsManager()->Send(EventCode::RoadSegmentUnreachable, this, index, 0);
        return false;
    }
    // The last cell of the path is the section itself, and it must be free to build on.
    if (!board->IsCellKind(path.back().first, path.back().second, CellFree)) return false;
    const LevelBoard::Cell sectionCell = path.back();
    // The section's cell is taken off the path so that the worker stops beside it instead of on
    // it.
    path.pop_back();
    worker->roadBuildMs = buildMs;
    worker->roadSectionIndex = index;
    // A section next to the start cell is built from there, without a walk.
    const bool nextToStart = std::all_of(path.begin(), path.end(), [&](const LevelBoard::Cell& cell) {
        // With the start at (4, 7), a path of (4, 7), (4, 8) is left with (4, 7) and the worker
        // builds from there; (4, 7), (4, 8), (4, 9) leaves two cells and needs a walk. A path left
        // empty also counts as next to the start, because all_of is true for no cells.
        return cell == LevelBoard::Cell(startRow, startColumn);
    });
    if (!(nextToStart ? worker->WorkHere(sectionCell) : worker->GoTo(path, SharedPtr<LevelItem>()))) return false;
    // Assigned and paid only after the worker has accepted the job, so a refusal above costs
    // nothing and does not block later road orders.
    roadWorker = worker;
    GetEventsManager()->Send(EventCode::RoadWorkerSent, this, index, 0);
    section->busy = true;
    board->road.SelectNextSection();
    stock->AddAll(-food, -wood, -gold, -stones);
    RefreshCastleIdleCount();
    return true;
}

void UnitsManager::CheckRoadComplete()
{
    Road& road = board->road;
    // A road without a tag belongs to no task, so finishing it reports nothing.
    if (road.GetFirstEmptySection() || road.tag.empty()) return;
    GetEventsManager()->SendComplete(EventCode::TaskItemDone, this, road.tag, 0);
    // The comet flies only for a task that is still open.
    const SharedPtr<LevelManager> level = board->GetLevelManager();
    const SharedPtr<LevelTask> task = level ? level->FindOpenTask(road.tag) : SharedPtr<LevelTask>();
    if (!task) return;
    board->StartTaskComet(road.tag, road.GetLastBuiltSectionCenter(), FPoint(float(task->anchorX), 10.0f));
}

std::vector<std::pair<int32_t, int32_t>> UnitsManager::GetCelebrationSpots() const
{
    const int32_t n = int32_t(units.size());
    // Centres the group on the middle spot: 1 worker starts at index 2, 3 workers at index 1, and
    // 4 or more at index 0. With ten workers the loop ends after the five spots there are.
    const int32_t first = n >= 5 ? 0 : (5 - n) / 2;
    std::vector<std::pair<int32_t, int32_t>> spots;
    for (int32_t i = first; i < first + n && i < int32_t(celebrationSpots.size()); ++i)
        spots.push_back(celebrationSpots[size_t(i)]);
    return spots;
}

void UnitsManager::CelebrateWin()
{
    const auto spots = GetCelebrationSpots();
    const int32_t row = castle ? castle->cellRow : 0, column = castle ? castle->cellColumn : 0;
    for (size_t i = 0; i < units.size(); ++i) {
        BaseUnit& worker = *units[i];
        // Whatever the worker was doing is dropped, and this happens before the spot check so that
        // workers without a spot become idle too.
        worker.busy = false;
        worker.SetState(UnitIdle, -1);
        // More workers than spots stay inside the castle.
        if (i >= spots.size()) continue;
        worker.SetCellPosition(row + spots[i].first, column + spots[i].second);
        worker.SetState(UnitHappy, 10000000);
    }
    NPlayer::Instance()->PlaySound("SND_HAPPY");
}

} // namespace Kit
