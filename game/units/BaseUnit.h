// A unit that walks the board: numbered timed states, one animation strip per state in eight
// directions with up to two sound frames, and a path of cells walked at the board's speed.
#pragma once

#include "game/BaseElement.h"

#include "tavro/IStatesReceiver.h"
#include "tavro/NStateMachine.h"
#include "tavro/SharedPtr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kit {

class Graphics;
class DestPoint;
class Image;
class LevelBoard;
class LevelItem;
class TransportBuilding;
class UnitsManager;

// The states of a worker.
enum UnitState : int32_t
{
    UnitNone = 0,
    UnitIdle = 1,         // inside the castle, endless
    UnitArrived = 2,      // at the end of a path, endless
    UnitWalking = 3,      // to a job, endless
    UnitBuilding = 4,     // building or repairing a building
    UnitRoad = 5,         // building a road section
    UnitChopping = 6,     // a tree or a wood obstacle
    UnitBridge = 7,       // building a bridge
    UnitGathering = 8,    // at a generator
    UnitDigging = 9,      // swamp, crack, sands
    UnitHacking = 10,     // stones, ice, an artefact
    UnitHome = 11,        // going home without goods, endless
    UnitHomeWithBag = 12, // going home with goods, endless
    UnitBoat = 13,        // display states of a transport leg
    UnitBoatBag = 14,
    UnitBalloon = 15,
    UnitBalloonBag = 16,
    UnitTaking = 17,      // taking a resource item, 100 ms
    UnitTakingBonus = 18, // 100 ms
    UnitHappy = 19,       // celebrating the won level
    UnitCave = 20,        // taking from a cave, 100 ms
    UnitInCastle = 21,    // staying inside the castle
    UnitStateCount = 22
};

class BaseUnit : public IStatesReceiver, public BaseElement
{
public:
    using Cell = std::pair<int32_t, int32_t>; // (row, column)

    // Kind "_base_unit_", template "unit" / "user"; idle and free; the state machine reports here.
    BaseUnit();
    ~BaseUnit() override;
    BaseUnit(const BaseUnit&) = delete;
    BaseUnit& operator=(const BaseUnit&) = delete;

    // The image and sound of a state. An image sets the draw offset of every state from its cel
    // size: ((16 - width) / 2, (16 - height) / 2 - 8).
    void SetStateAnimation(int32_t stateId, Image* image, int32_t soundFrame1 = -1,
                           const std::string& sound = "", int32_t soundFrame2 = -1);
    void SetStateSound(int32_t stateId, const std::string& sound, int32_t frame1, int32_t frame2);
    // The cell (row, column) and the pixel position at it.
    void SetCellPosition(int32_t row, int32_t column);
    void SetPath(const std::vector<Cell>& cells) { path = cells; }
    // Starts a walk along the path to the target (empty for a road job): false when busy (the
    // target stays as it was) or when no path cell differs from the unit's cell.
    bool GoTo(const std::vector<Cell>& cells, const SharedPtr<LevelItem>& goal);
    // Starts a road job at the unit's own cell, facing the given cell (a road section next to the
    // start cell): busy, and the walk ends as it starts. False when busy.
    bool WorkHere(const Cell& facing);
    virtual void Update(int32_t elapsedMs);
    void Draw(Graphics& g) override;
    void SetCell(int32_t column, int32_t row) override;
    bool HasNoTarget() const { return !target; }
    // 0 down, 1 down-right, 2 right, 3 up-right, 4 up, 5 up-left, 6 left, 7 down-left.
    static int32_t GetDirection(int32_t row0, int32_t column0, int32_t row1, int32_t column1);

    void OnStateEnter(NState* entered) override;
    void OnStateFinished(NState*) override {}
    bool CanChangeState(NState* current, NState* next) override;

    // Requests a state of the machine (-1: endless).
    void SetState(int32_t id, int32_t durationMs) { stateMachine->SetState(id, durationMs); }
    // The state shown: a vehicle's during a transport leg, else the state field.
    int32_t ShownState() const;
    Image* GetStateImage(int32_t id) const
    {
        return id >= 0 && id < UnitStateCount ? stateImages[id] : nullptr;
    }
    NStateMachine& GetStateMachine() { return *stateMachine; }

    // ----- walking steps -----
    void NextPathStep(int32_t index);
    void MoveStep(int32_t elapsedMs);
    void JumpAlongPathTo(int32_t row, int32_t column);
    void SkipToFreeCell();
    bool IsOnPath(const Cell& cell) const;
    // The path from index `from` on holds the station's start cell and, after it, one of the
    // station's destination points: a ride that gets on there and off at the point.
    bool RidesOnPath(TransportBuilding& station, size_t from) const;
    void ResetAnimation(int32_t stateId);
    // Called once the way home is in path (from pathIndex on), before its first step. A unit whose
    // boat or balloon waits for it at a destination point goes home by it: standing on the point,
    // it boards at once; when the way home passes none of the point's cells, it is led over the
    // landing cell. Without any way back to the point the station gets its vehicle back when the
    // unit is home, so that it is never left booked.
    void PrepareWayHome(int32_t homeRow, int32_t homeColumn);
    // The return leg starts at the point: the vehicle leaves it with the unit.
    void StartReturnLeg(DestPoint& point);
    // The vehicle waiting at the landing goes back to its station without the unit.
    void SendVehicleBack();

    int32_t animTicks = 0;
    int32_t animRemainder = 0;
    bool busy = false; // sent on a job
    int32_t vehicleState = -1;
    Image* stateImages[UnitStateCount] = {};
    int32_t soundFrame1[UnitStateCount];
    int32_t soundFrame2[UnitStateCount];
    std::string stateSounds[UnitStateCount];
    int32_t previousFrame = 0;
    int32_t pixelX = 0;
    int32_t pixelY = 0;
    int32_t drawOffsetX = -67;
    int32_t drawOffsetY = -56;
    bool onTransportLeg = false;
    bool ridingHome = false;      // the leg under way is the return leg
    SharedPtr<LevelItem> landing; // the point where this unit's vehicle waits for it
    Cell landingCell{0, 0};       // the cell of the point where the outward leg ended
    std::vector<Cell> path;
    float segmentRemaining = 0.0f;
    float segmentLength = 0.0f;
    Cell nextCell{0, 0};
    int32_t direction = 0;
    int32_t state = 0;
    int32_t pathIndex = 0;
    std::unique_ptr<NStateMachine> stateMachine;
    int32_t frameCount = 0;
    int32_t frame = 0;
    int32_t frameDelay = 0;
    int32_t period = 0;
    LevelBoard* board = nullptr;     // not owned
    UnitsManager* manager = nullptr; // not owned
    SharedPtr<LevelItem> target;
    int32_t minTimeInBuilding = 0;
    int32_t roadBuildMs = 0;
    int32_t roadSectionIndex = 0;

protected:
    // Direction, draw row and step length toward the next cell.
    void FaceNextCell();
    // "SND_WORKER_OUT", or "SND_WORKER_OUT_SNOW" in the snow episode.
    void PlayLeaveSound();
};

} // namespace Kit
