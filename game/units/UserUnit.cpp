/*
 * Gives a walking unit its jobs: what it does on arrival, what happens to the item when the work
 * ends, and how it gets home. The state machine drives the cycle. Leaving the walking state makes
 * CanChangeState call StartItemAction, which picks a timed work state by the target's kind;
 * OnStateFinished then settles the item and starts the way home. Arriving there leads through
 * EnterBuilding into a short stay, after which the unit is free again. An empty target stands for
 * a road job, identified by roadSectionIndex.
 */
#include "game/units/UserUnit.h"

#include "game/IGameApp.h"
#include "game/LevelBoard.h"
#include "game/NPlayer.h"
#include "game/items/Bonus.h"
#include "game/items/Obstacle.h"
#include "game/items/ResourceItem.h"
#include "game/items/Tree.h"
#include "game/items/buildings/Building.h"
#include "game/managers/UnitsManager.h"

#include "duzeze/appframework/app/AppBase.h"
#include "platform/sys/Excerpt.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"

namespace Kit {

namespace {

// Chopping ends this long before the tree's own action.
constexpr int32_t kChopLeadMs = 700;
// The worker's own time for picking something up; the item's timed action runs separately with the
// item's time.
constexpr int32_t kTakeMs = 100;

} // namespace

// Turns a mismatch between an item's kind and its class into a fatal data error. An empty target
// ends there too, reported with an empty name and kind.
template <class T> T& UserUnit::TargetAs()
{
    T* typed = dynamic_cast<T*>(target.Get());
    if (!typed)
        FatalDataError("The item of template \"" +
                       plat::ExcerptCp1251(target ? target->name : std::string()) + "\" of kind \"" +
                       plat::ExcerptCp1251(target ? target->kind : std::string()) +
                       "\" is not of the class its kind promises");
    return *typed;
}

// The target travels as a raw pointer in the last argument, 0 when there is none, so a receiver
// gets no ownership of it.
void UserUnit::Send(int32_t code)
{
    GetEventsManager()->Send(code, this, 0, intptr_t(target.Get()));
}

// Does the work of an arrival inside the permission check and then allows the change. It replaces
// the base version instead of calling it, so turning the unit and clearing the path are repeated
// here.
bool UserUnit::CanChangeState(NState* current, NState* next)
{
    if (!current || !next || next->id != UnitArrived) return true;
    if (current->id == UnitWalking) {
        if (!path.empty()) {
            if (HasNoTarget() && board) {
                // A road job has no target, so the unit turns to the section itself, whatever the
                // path's last cell was. A section that is not found leaves the direction as it is.
                if (SharedPtr<RoadSection> section = board->road.GetSection(roadSectionIndex))
                    direction = GetDirection(cellRow, cellColumn, section->row, section->column);
            } else {
                direction = GetDirection(cellRow, cellColumn, path.back().first, path.back().second);
            }
        }
        path.clear();
        pathIndex = 0;
        StartItemAction();
    } else if (current->id == UnitHome) {
        EnterBuilding(EventCode::UnitEnteredBuilding);
    } else if (current->id == UnitHomeWithBag) {
        EnterBuilding(EventCode::UnitDeliveredGoods);
    }
    return true;
}

void UserUnit::StartItemAction()
{
    const float scale = board ? board->GetTimeScale() : 1.0f;
    EventsManager* events = GetEventsManager();
    if (!target) {
        // A larger scale shortens the work: 3000 ms at a scale of 1.5 become 2000 ms. Without a
        // board the scale is 1 and the level 0, which selects the stone sound.
        const int32_t time = int32_t(float(roadBuildMs) / scale);
        const int32_t level = board ? board->levelIndex : 0;
        SetStateSound(UnitRoad, level >= 1 && level <= 5 ? "SND_BUILD_ROAD_WOOD" : "SND_BUILD_ROAD_STONE", 6,
                      18);
        events->Send(EventCode::RoadWorkStarted, this, roadSectionIndex, 0);
        SetState(UnitRoad, time);
        return;
    }
    // The job is shorter under the action boost; the item keeps its own time for later jobs.
    const int32_t time = int32_t(float(target->timeForActionMs) / scale);
    const std::string& itemKind = target->kind;
    const std::string& subtype = target->templateSubtype;
    NPlayer* player = NPlayer::Instance();
    if (itemKind == "TREE") {
        Tree& tree = TargetAs<Tree>();
        SetStateSound(UnitChopping, "SND_AXE", 4, 14);
        // A tree quicker than the lead time is chopped at once: the state ends at the next update.
        const int32_t chop = time - kChopLeadMs;
        // With a tree time of 2000 ms the worker chops for 1300 ms and leaves while the tree's own
        // action runs on for 700 ms. A time of 500 ms would give -200, hence the floor at 0.
        SetState(UnitChopping, chop < 0 ? 0 : chop);
        target->StartTimedAction(time);
        // True for directions 0 to 3, from down over right to up-right, and false for the rest.
        tree.fallSide = direction >= 0 && direction <= 3;
    } else if (itemKind == "RESOURCE") {
        player->PlaySound("SND_TAKE_RES");
        if (subtype == "cave") {
            (void)TargetAs<ResourceItem>();
            // The cave has its own state because entering it opens the dialog in OnStateEnter;
            // both states finish the same way.
            SetState(UnitCave, kTakeMs);
        } else {
            SetState(UnitTaking, kTakeMs);
        }
        target->StartTimedAction(time);
    } else if (itemKind == "BONUS") {
        (void)TargetAs<Bonus>();
        player->PlaySound("SND_TAKE_RES");
        SetState(UnitTakingBonus, kTakeMs);
        target->StartTimedAction(time);
    } else if (itemKind == "OBSTACLE") {
        // Sent before the subtype is examined, so it goes out even for an obstacle that turns out
        // to have no work.
        Send(EventCode::ObstacleWorkStarted);
        if (subtype == "stones" || subtype == "res_stones") {
            SetStateSound(UnitHacking, "SND_HACK_STONES", 6, 16);
            SetState(UnitHacking, time);
        } else if (subtype == "ice") {
            SetStateSound(UnitHacking, "SND_HACK_ICE", 4, 14);
            SetState(UnitHacking, time);
        } else if (subtype == "wood") {
            SetStateSound(UnitChopping, "SND_HACK_WOOD", 4, 14);
            SetState(UnitChopping, time);
        } else if (subtype == "swamp") {
            SetStateSound(UnitDigging, "SND_DIG_BOG", 5, -1);
            SetState(UnitDigging, time);
        } else if (subtype == "crack" || subtype == "sands") {
            SetStateSound(UnitDigging, "SND_DIG_CRACK", 5, -1);
            SetState(UnitDigging, time);
        } else {
            // No work for this obstacle: the worker does not stand about for good.
            target->StartTimedAction(time);
            GoHome();
            return;
        }
        target->StartTimedAction(time);
    } else if (itemKind == "BRIDGE") {
        Send(EventCode::BridgeWorkStarted);
        SetState(UnitBridge, time);
        target->StartTimedAction(time);
    } else if (itemKind == "BUILDING") {
        Building& building = TargetAs<Building>();
        // OnStateFinished reads the status again to tell a repair from a construction, so a
        // building under repair has to stay BuildingBroken until the work ends.
        if (building.status == BuildingBroken) {
            building.StartRepair();
            Send(EventCode::RepairWorkStarted);
        } else {
            building.StartConstruction();
            Send(EventCode::BuildingWorkStarted);
        }
        // Buildings take their length from buildTimeMs instead of timeForActionMs and start no
        // timed action of their own here.
        SetState(UnitBuilding, int32_t(float(building.buildTimeMs) / scale));
    } else if (itemKind == "ARTEFAKT") {
        Send(EventCode::ArtefactWorkStarted);
        SetStateSound(UnitHacking, "SND_HACK_STONES", 6, 16);
        SetState(UnitHacking, time);
        target->StartTimedAction(time);
    } else if (itemKind == "RES_GENERATOR") {
        Send(EventCode::GeneratorWorkStarted);
        SetState(UnitGathering, time);
        target->StartTimedAction(time);
    } else {
        // A kind with no action: home at once, without goods.
        GoHome();
    }
}

void UserUnit::OnStateFinished(NState* finished)
{
    const int32_t id = finished ? finished->id : 0;
    EventsManager* events = GetEventsManager();
    switch (id) {
    case UnitBuilding: {
        Building& building = TargetAs<Building>();
        if (building.status == BuildingBroken) {
            // Idle is set before the event goes out, so its receivers find the building already
            // repaired.
            building.SetIdle();
            events->SendTag(EventCode::BuildingRepaired, this, building.tag, 0);
        } else {
            events->SendTag(EventCode::BuildingWorkDone, this, building.tag, 0);
        }
        GoHome();
        break;
    }
    case UnitRoad:
        // The section is marked as built before the two events, so receivers that look at the road
        // see the finished state.
        if (board) board->road.SetSectionBuilt(roadSectionIndex);
        events->Send(EventCode::RoadSegmentComplete, this, roadSectionIndex, 0);
        events->Send(EventCode::ClicksActionComplete, this, 0, 0);
        GoHome();
        break;
    case UnitChopping:
        // Trees and wooden obstacles share the chopping state, so the kind decides who completes
        // the action. In both cases the worker carries goods home.
        if (target && target->kind == "TREE") {
            // The tree completes itself when its fall ends.
            NPlayer::Instance()->PlaySound("SND_TREE_FALL");
        } else if (target) {
            Send(EventCode::WoodObstacleChopped);
            target->CompleteAction();
        }
        GoHomeWithBag();
        break;
    case UnitBridge:
        target->CompleteAction();
        // The item leaves the board here, but target still holds it, so the event below can pass
        // its pointer.
        board->RemoveItem(target);
        Send(EventCode::BridgeBuilt);
        GoHome();
        break;
    case UnitGathering:
        target->CompleteAction();
        Send(EventCode::ResourceGathered);
        GoHomeWithBag();
        break;
    case UnitDigging:
        target->CompleteAction();
        board->RemoveItem(target);
        Send(EventCode::DigDone);
        GoHome();
        break;
    case UnitHacking:
        target->CompleteAction();
        // Artefacts share the hacking state with obstacles and must branch off before TargetAs,
        // which is fatal for an item that is not an Obstacle.
        if (target->kind == "ARTEFAKT") {
            Send(EventCode::ArtefactDugOut);
            GoHomeWithBag();
            break;
        }
        // An obstacle that fades out is not queued for removal here.
        if (!TargetAs<Obstacle>().FadesOut()) board->QueueItemRemoval(target.Get());
        Send(EventCode::ObstacleCleared);
        // The bag depends on what the item gives: 2 stones and nothing else already make the sum
        // positive, while four zeros send the worker home without goods.
        if (target->gives.food + target->gives.wood + target->gives.stones + target->gives.gold > 0)
            GoHomeWithBag();
        else
            GoHome();
        break;
    case UnitTaking:
    case UnitCave:
        // Unlike the other jobs, the item is off the board and the trip event is sent before its
        // action completes.
        board->RemoveItem(target);
        Send(EventCode::UnitTripDone);
        target->CompleteAction();
        GoHomeWithBag();
        break;
    case UnitTakingBonus: {
        Bonus& bonus = TargetAs<Bonus>();
        bonus.Collect();
        board->RemoveItem(target);
        events->Send(EventCode::BonusTaken, this, 0, intptr_t(&bonus));
        GoHome();
        break;
    }
    case UnitHappy:
        GoHome();
        break;
    case UnitInCastle:
        // The unit has to be free before the event goes out, because GoTo and WorkHere refuse a
        // busy unit and a receiver may want to send it off at once.
        busy = false;
        SetState(UnitIdle, -1);
        events->Send(EventCode::UnitFreed, this, 0, 0);
        break;
    default:
        break;
    }
}

// Without a manager the unit's own cell serves as home, and without a board the path stays empty;
// both lead to the short branch below.
void UserUnit::GoHomeWith(int32_t homeState)
{
    const int32_t startRow = manager ? manager->startRow : cellRow;
    const int32_t startColumn = manager ? manager->startColumn : cellColumn;
    std::vector<Cell> home;
    if (board)
        home = board->FindPath(true, startRow, startColumn, cellRow, cellColumn, SharedPtr<LevelItem>());
    path = home;
    if (path.size() < 2) {
        pathIndex = 0;
        // No way home to walk: a vehicle still waiting for this worker goes back without it.
        if (landing.Get()) SendVehicleBack();
        // Passing through the home state first lets CanChangeState see the change from home to
        // arrived, so the unit enters the building and the event matches its load.
        SetState(homeState, -1);
        SetState(UnitArrived, -1);
        return;
    }
    pathIndex = 0;
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i].first != cellRow || path[i].second != cellColumn) {
            pathIndex = int32_t(i);
            break;
        }
    // Comes after pathIndex is found, since it searches from there, and before the first step,
    // since it may swap the path for one over the landing cell.
    PrepareWayHome(startRow, startColumn);
    SetState(homeState, -1);
    NextPathStep(pathIndex);
}

// Called when a home state gives way to arrived; the code says whether goods came along. The unit
// stays busy during the stay and is freed when UnitInCastle finishes.
void UserUnit::EnterBuilding(int32_t code)
{
    path.clear();
    pathIndex = 0;
    GetEventsManager()->Send(code, this, 0, 0);
    // The state machine drops a state of 0 ms entered while another one finishes, which would
    // leave the worker busy for good: the stay lasts at least 1 ms.
    SetState(UnitInCastle, minTimeInBuilding > 0 ? minTimeInBuilding : 1);
}

void UserUnit::OnStateEnter(NState* entered)
{
    // The base call comes first, so the state field already says UnitCave when the dialog opens.
    BaseUnit::OnStateEnter(entered);
    if (entered && entered->id == UnitCave) ShowCaveDialog(target);
}

// Image and text are both optional: an empty name skips the lookup and passes a null image or an
// empty text on. A target that is not a ResourceItem shows nothing and plays no sound.
void UserUnit::ShowCaveDialog(const SharedPtr<LevelItem>& cave)
{
    ResourceItem* item = dynamic_cast<ResourceItem*>(cave.Get());
    if (!item) return;
    Image* image = item->dialogImage.empty() ? nullptr : LookupImage(item->dialogImage, true);
    const std::wstring text = item->dialogText.empty() ? std::wstring() : LookupString(item->dialogText);
    NPlayer::Instance()->PlaySound("SND_CAVE");
    if (IGameApp* app = GetGameApp()) app->ShowItemInfo(text, image, item->dialogFrame);
}

} // namespace Kit
