/*
 * Turns an event's numeric code into its enumerator's name through one switch, so 57 gives
 * "WinEffectDone". The function keeps no state, and its results are string literals, which stay
 * valid for the whole run and must not be freed. Each name is written out by hand beside its case,
 * so renaming an enumerator means changing the string too.
 */
#include "tavro/EventCode.h"

namespace Kit {

const char* EventCodeName(int32_t code)
{
    // The parameter is a plain int32_t, so the compiler cannot warn when a new code has no case
    // here; it would silently come back as null. Two cases with the same value would not compile,
    // which guards against a code being given out twice. The cases follow the numeric order of the
    // codes, which makes a gap easy to spot.
    switch (code) {
    case EventCode::UnitDeliveredGoods: return "UnitDeliveredGoods";
    case EventCode::UnitEnteredBuilding: return "UnitEnteredBuilding";
    case EventCode::UnitFreed: return "UnitFreed";
    case EventCode::FoodChanged: return "FoodChanged";
    case EventCode::GoldChanged: return "GoldChanged";
    case EventCode::WoodChanged: return "WoodChanged";
    case EventCode::StonesChanged: return "StonesChanged";
    case EventCode::BonusActivated: return "BonusActivated";
    case EventCode::BonusEnded: return "BonusEnded";
    case EventCode::HourElapsed: return "HourElapsed";
    case EventCode::ClockRanOut: return "ClockRanOut";
    case EventCode::TimeRunningLow: return "TimeRunningLow";
    case EventCode::Evening: return "Evening";
    case EventCode::FirstClick: return "FirstClick";
    case EventCode::ItemAccessible: return "ItemAccessible";
    case EventCode::UnitTripDone: return "UnitTripDone";
    case EventCode::BonusTaken: return "BonusTaken";
    case EventCode::ObstacleWorkStarted: return "ObstacleWorkStarted";
    case EventCode::ObstacleCleared: return "ObstacleCleared";
    case EventCode::WoodObstacleChopped: return "WoodObstacleChopped";
    case EventCode::BridgeWorkStarted: return "BridgeWorkStarted";
    case EventCode::BridgeBuilt: return "BridgeBuilt";
    case EventCode::RepairWorkStarted: return "RepairWorkStarted";
    case EventCode::BuildingRepaired: return "BuildingRepaired";
    case EventCode::BuildingWorkStarted: return "BuildingWorkStarted";
    case EventCode::BuildingWorkDone: return "BuildingWorkDone";
    // Code 30 is not BuildingComplete, code 46: this one is a plain Event, while the other carries
    // the building's tag as text.
    case EventCode::BuildingConstructed: return "BuildingConstructed";
    case EventCode::ArtefactWorkStarted: return "ArtefactWorkStarted";
    case EventCode::ArtefactDugOut: return "ArtefactDugOut";
    case EventCode::ArtefactDelivered: return "ArtefactDelivered";
    case EventCode::GeneratorWorkStarted: return "GeneratorWorkStarted";
    case EventCode::ResourceGathered: return "ResourceGathered";
    case EventCode::DigDone: return "DigDone";
    case EventCode::CellsChanged: return "CellsChanged";
    case EventCode::BonusGenerated: return "BonusGenerated";
    case EventCode::RoadSegmentUnreachable: return "RoadSegmentUnreachable";
    case EventCode::RoadWorkStarted: return "RoadWorkStarted";
    case EventCode::RoadSegmentComplete: return "RoadSegmentComplete";
    case EventCode::RoadSegmentBusy: return "RoadSegmentBusy";
    case EventCode::RoadWorkerSent: return "RoadWorkerSent";
    case EventCode::BuildingLevelSet: return "BuildingLevelSet";
    case EventCode::BuildingComplete: return "BuildingComplete";
    // Differs from BuildingWorkStarted, code 28, which comes from the worker and holds the
    // building in param2; here the building itself is the sender.
    case EventCode::BuildingWorkBegun: return "BuildingWorkBegun";
    case EventCode::EarthquakeEnded: return "EarthquakeEnded";
    case EventCode::BuildingBroken: return "BuildingBroken";
    case EventCode::TaskCometArrived: return "TaskCometArrived";
    case EventCode::TaskItemDone: return "TaskItemDone";
    case EventCode::ClicksActionComplete: return "ClicksActionComplete";
    case EventCode::ActionStarted: return "ActionStarted";
    case EventCode::ClickCounted: return "ClickCounted";
    case EventCode::PanelTweenDone: return "PanelTweenDone";
    case EventCode::ClickToStart: return "ClickToStart";
    case EventCode::WinEffectDone: return "WinEffectDone";
    case EventCode::ItemInfoClosed: return "ItemInfoClosed";
    case EventCode::AnimalSpawned: return "AnimalSpawned";
    case EventCode::AnimalKicked: return "AnimalKicked";
    case EventCode::AnimalLeft: return "AnimalLeft";
    case EventCode::LevelStarted: return "LevelStarted";
    case EventCode::StartClock: return "StartClock";
    case EventCode::AllTasksDone: return "AllTasksDone";
    case EventCode::LevelWon: return "LevelWon";
    case EventCode::LevelTimeOver: return "LevelTimeOver";
    case EventCode::ResourceGenerated: return "ResourceGenerated";
    case EventCode::ResourceTaken: return "ResourceTaken";
    case EventCode::BlastLineReady: return "BlastLineReady";
    case EventCode::BlastGoalReached: return "BlastGoalReached";
    // Reached by the unused codes 1, 4, 6, 36, 62 and 68, and by values outside 2 to 72, such as
    // 0, 73 or a negative number. Callers must test for null before they print the result or build
    // a std::string from it.
    default: return nullptr;
    }
}

} // namespace Kit
