// The program-wide event type codes (the first value of every event).
#pragma once

#include <cstdint>

namespace Kit {

// Codes 1, 4, 6, 36, 62 and 68 are never sent. Kind of record: E plain Event, C CompleteEvent,
// T TagEvent; an item, building or road section in a parameter is its address.
namespace EventCode {
enum : int32_t
{
    UnitDeliveredGoods = 2,      // E worker: a worker carrying goods entered a building
    UnitEnteredBuilding = 3,     // E worker: entered a building without goods
    UnitFreed = 5,               // E worker: its stay in a building ended
    FoodChanged = 7,             // E stock, param1 new amount
    GoldChanged = 8,             // E stock, param1 new amount
    WoodChanged = 9,             // E stock, param1 new amount
    StonesChanged = 10,          // E stock, param1 new amount
    BonusActivated = 11,         // E level manager, param1 bonus kind
    BonusEnded = 12,             // E level manager, param1 bonus kind
    HourElapsed = 13,            // E level manager
    ClockRanOut = 14,            // E level manager (followed by LevelTimeOver)
    TimeRunningLow = 15,         // E level manager: 40 % of the time left
    Evening = 16,                // E level manager: 30 % of the time left
    FirstClick = 17,             // C units manager, text the target's tag
    ItemAccessible = 18,         // T item, text its tag
    UnitTripDone = 19,           // E worker, param2 the item
    BonusTaken = 20,             // E worker, param2 the item
    ObstacleWorkStarted = 21,    // E worker, param2 the item
    ObstacleCleared = 22,        // E worker, param2 the item
    WoodObstacleChopped = 23,    // E worker, param2 the item
    BridgeWorkStarted = 24,      // E worker, param2 the item
    BridgeBuilt = 25,            // E worker, param2 the item
    RepairWorkStarted = 26,      // E worker, param2 the building
    BuildingRepaired = 27,       // T worker, text the building's tag
    BuildingWorkStarted = 28,    // E worker, param2 the building
    BuildingWorkDone = 29,       // T worker, text the building's tag
    BuildingConstructed = 30,    // E building
    ArtefactWorkStarted = 31,    // E worker, param2 the item
    ArtefactDugOut = 32,         // E worker, param2 the item
    ArtefactDelivered = 33,      // E units manager, param2 the artefact
    GeneratorWorkStarted = 34,   // E worker, param2 the item
    ResourceGathered = 35,       // E worker, param2 the item
    DigDone = 37,                // E worker, param2 the item
    CellsChanged = 38,           // E board
    BonusGenerated = 39,         // E generator
    RoadSegmentUnreachable = 40, // E units manager, param1 the road section
    RoadWorkStarted = 41,        // E worker, param1 the road section
    RoadSegmentComplete = 42,    // E worker, param1 the road section
    RoadSegmentBusy = 43,        // T units manager, text the road tag
    RoadWorkerSent = 44,         // E units manager, param1 the road section
    BuildingLevelSet = 45,       // E building, param1 the building level
    BuildingComplete = 46,       // C building, text its tag
    BuildingWorkBegun = 47,      // E building
    EarthquakeEnded = 48,        // E earthquake
    BuildingBroken = 49,         // T building, text its tag
    TaskCometArrived = 50,       // C effects layer, text the task's tag
    TaskItemDone = 51,           // C item or units manager, text the tag
    ClicksActionComplete = 52,   // E item or worker
    ActionStarted = 53,          // T item, text its tag
    ClickCounted = 54,           // E interaction manager
    PanelTweenDone = 55,         // E heads-up panel
    ClickToStart = 56,           // E click-to-start overlay
    WinEffectDone = 57,          // E win effect
    ItemInfoClosed = 58,         // E item information dialog
    AnimalSpawned = 59,          // E the animal
    AnimalKicked = 60,           // E the animal
    AnimalLeft = 61,             // E the animal
    LevelStarted = 63,           // E level screen
    StartClock = 64,             // E board
    AllTasksDone = 65,           // E level manager
    LevelWon = 66,               // E board
    LevelTimeOver = 67,          // E level manager
    ResourceGenerated = 69,      // E generator
    ResourceTaken = 70,          // E resource item
    BlastLineReady = 71,         // E blast bottom row
    BlastGoalReached = 72,       // E blast result bar
};
} // namespace EventCode

// The code's name as written above ("FoodChanged"), or null for a code that is never sent.
const char* EventCodeName(int32_t code);

} // namespace Kit
