/*
 * Walks a unit over the board cell by cell, animates and draws it, and carries it by boat or
 * balloon where its path rides one. GoTo or WorkHere makes the unit busy and starts the walking
 * state; Update then runs the state machine, the animation and MoveStep in that order. MoveStep
 * hands over to NextPathStep at a cell's end, which decides whether the next cell means walking,
 * boarding, landing or arrival. The landing field links both legs of a ride: the outward leg sets
 * it, boarding for home or SendVehicleBack clears it. Cells are (row, column) pairs, but the
 * board's GetCell takes the column first.
 */
#include "game/units/BaseUnit.h"

#include "game/LevelBoard.h"
#include "game/NPlayer.h"
#include "game/items/DestPoint.h"
#include "game/items/LevelItem.h"
#include "game/items/buildings/TransportBuilding.h"
#include "game/managers/UnitsManager.h"

#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"

#include <algorithm>

namespace Kit {

namespace {

// Pixel length of a step between neighbouring 16-pixel cells, straight and diagonal. The diagonal
// one is close to 16 times the square root of two, so a diagonal step takes about 1.4 times as
// long and the speed on screen stays even.
constexpr float kStraightStep = 16.0f;
constexpr float kDiagonalStep = 22.56f;
// A strip record's 0 counts as 1, so that no frame arithmetic divides by zero.
int32_t AtLeastOne(int32_t value)
{
    return value < 1 ? 1 : value;
}

} // namespace

BaseUnit::BaseUnit() : stateMachine(std::make_unique<NStateMachine>())
{
    kind = "_base_unit_";
    templateType = "unit";
    templateSubtype = "user";
    // The sound frame arrays have no initializer in the class, so they are filled here; -1 matches
    // no frame, which keeps a state silent until SetStateSound gives it one.
    std::fill(std::begin(soundFrame1), std::end(soundFrame1), -1);
    std::fill(std::begin(soundFrame2), std::end(soundFrame2), -1);
    stateMachine->SetReceiver(this);
}

BaseUnit::~BaseUnit() = default;

void BaseUnit::SetStateAnimation(int32_t stateId, Image* image, int32_t firstFrame, const std::string& sound,
                                 int32_t secondFrame)
{
    if (stateId < 0 || stateId >= UnitStateCount) return;
    stateImages[stateId] = image;
    SetStateSound(stateId, sound, firstFrame, secondFrame);
    if (image) {
        // The offset is shared, so the last image set decides it for every state. A cel of 150 by
        // 112 gives (16 - 150) / 2 = -67 and (16 - 112) / 2 - 8 = -56, the same values the fields
        // start with.
        drawOffsetX = (16 - image->GetCelWidth()) / 2;
        drawOffsetY = (16 - image->GetCelHeight()) / 2 - 8;
    }
}

void BaseUnit::SetStateSound(int32_t stateId, const std::string& sound, int32_t frame1, int32_t frame2)
{
    if (stateId < 0 || stateId >= UnitStateCount) return;
    stateSounds[stateId] = sound;
    soundFrame1[stateId] = frame1;
    soundFrame2[stateId] = frame2;
}

void BaseUnit::SetCellPosition(int32_t row, int32_t column)
{
    cellRow = row;
    cellColumn = column;
    drawRow = row;
    drawColumn = column;
    pixelX = column * 16;
    pixelY = row * 16;
}

// Takes the column first, unlike SetCellPosition, and leaves pixelX and pixelY alone: the drawn
// position changes only with SetCellPosition or the next MoveStep.
void BaseUnit::SetCell(int32_t column, int32_t row)
{
    cellRow = row;
    cellColumn = column;
    drawRow = row;
    drawColumn = column;
}

// Only the signs of the differences count, so the cells need not be neighbours. From (5, 5) to (4,
// 6) the row falls and the column grows, which gives 3, up-right. Odd results are the diagonals,
// which FaceNextCell relies on; equal cells give 0.
int32_t BaseUnit::GetDirection(int32_t row0, int32_t column0, int32_t row1, int32_t column1)
{
    const int32_t dr = row1 - row0, dc = column1 - column0;
    if (dr > 0) return dc == 0 ? 0 : (dc > 0 ? 1 : 7);
    if (dr == 0) return dc < 0 ? 6 : (dc > 0 ? 2 : 0);
    return dc > 0 ? 3 : (dc < 0 ? 5 : 4);
}

bool BaseUnit::GoTo(const std::vector<Cell>& cells, const SharedPtr<LevelItem>& goal)
{
    // A busy unit keeps the job it is on.
    if (busy) return false;
    // From here the old target and path are gone, even if the search below finds no cell to walk
    // to and the call returns false with the unit still free.
    target = goal;
    path = cells;
    int32_t first = -1;
    // Leading cells equal to the unit's own are skipped, since a step onto the same cell would
    // cost a full step's time without moving.
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i].first != cellRow || path[i].second != cellColumn) {
            first = int32_t(i);
            break;
        }
    if (first < 0) return false;
    // Each destination point on the way books its station's vehicle until the rider is back (only
    // for a walk that starts, so that no station stays booked without a rider), when the way rides
    // that vehicle: a way that passes a point without getting on at its station books nothing.
    if (board)
        for (const Cell& cell : path) {
            SharedPtr<BoardCell> boardCell = board->GetCell(cell.second, cell.first);
            LevelItem* item = boardCell ? boardCell->item.Get() : nullptr;
            if (!item || item->templateType != "destpoint") continue;
            if (auto* point = dynamic_cast<DestPoint*>(item))
                if (TransportBuilding* station = point->GetStation())
                    if (RidesOnPath(*station, 0)) station->OccupyStartCell();
        }
    busy = true;
    pathIndex = first;
    stateMachine->SetState(UnitWalking, -1);
    NextPathStep(pathIndex);
    PlayLeaveSound();
    return true;
}

bool BaseUnit::WorkHere(const Cell& facing)
{
    if (busy) return false;
    target = SharedPtr<LevelItem>();
    busy = true;
    // The end of a walk whose last cell is the one faced: the derived worker starts its job there.
    path = {facing};
    // The path has to be in place before the two state requests: on the change from walking to
    // arrived, CanChangeState reads its last cell to turn the unit and then clears it.
    pathIndex = 0;
    stateMachine->SetState(UnitWalking, -1);
    stateMachine->SetState(UnitArrived, -1);
    PlayLeaveSound();
    return true;
}

void BaseUnit::PlayLeaveSound()
{
    NPlayer::Instance()->PlaySound(board && board->episode == "EP02" ? "SND_WORKER_OUT_SNOW" : "SND_WORKER_OUT");
}

// Needs the current cell and nextCell up to date, as both the direction and the step length come
// from them. Restarting segmentRemaining at the full length makes this the start of a new step.
void BaseUnit::FaceNextCell()
{
    direction = GetDirection(cellRow, cellColumn, nextCell.first, nextCell.second);
    segmentLength = segmentRemaining = (direction % 2 == 0) ? kStraightStep : kDiagonalStep;
}

void BaseUnit::NextPathStep(int32_t index)
{
    // The state field still shows the state before this trip's first step: of the finished actions
    // only a taking counts as the way home. A unit whose vehicle waits for it is on its way home
    // whatever it did last.
    const bool returning = state == UnitHome || state == UnitHomeWithBag || state == UnitTaking;
    // A set landing means that this unit came by vehicle and has not boarded it again.
    const bool awaited = landing.Get() != nullptr;
    if (index < 0 || size_t(index) >= path.size()) {
        // Home without having boarded: the vehicle goes back by itself.
        if (awaited && returning) SendVehicleBack();
        stateMachine->SetState(UnitArrived, -1);
        return;
    }
    nextCell = path[size_t(index)];
    SharedPtr<BoardCell> cell =
        board ? board->GetCell(nextCell.second, nextCell.first) : SharedPtr<BoardCell>();
    LevelItem* item = cell ? cell->item.Get() : nullptr;
    if (!onTransportLeg) {
        if (!returning && !awaited) {
            if (cell && cell->kind == CellStation) {
                // A station whose vehicle lies on the way, with one of its destination points
                // after it, starts the outward leg; any other station cell is walked through. A way
                // that merely crosses the vehicle's cell has nowhere to get off and booked nothing:
                // it walks on.
                auto* station = dynamic_cast<TransportBuilding*>(item);
                if (station && RidesOnPath(*station, size_t(index))) {
                    onTransportLeg = true;
                    vehicleState = station->boat ? UnitBoat : UnitBalloon;
                    const Cell start = station->GetStartCell();
                    // The unit leaps from the station's cell to the vehicle's start cell. The jump
                    // also sets nextCell, pathIndex and direction, so this branch returns without
                    // facing the next cell again.
                    JumpAlongPathTo(start.first, start.second);
                    station->Depart();
                    return;
                }
                FaceNextCell();
                // A unit with a vehicle waiting boards only at its own landing point. One without,
                // already on its way home, boards at whichever destination point its path meets.
                return;
            }
        } else if (item && item->templateType == "destpoint" && (!awaited || item == landing.Get())) {
            if (auto* point = dynamic_cast<DestPoint*>(item)) {
                StartReturnLeg(*point);
                FaceNextCell();
                return;
            }
        }
    } else if (returning || ridingHome) {
        if (item && item->subKind == "TRANSPORT") {
            onTransportLeg = false;
            ridingHome = false;
            if (auto* station = dynamic_cast<TransportBuilding*>(item)) {
                vehicleState = -1;
                // Puts the unit past the station's occupied cells before it walks again. The
                // FaceNextCell below then covers the case where no free cell lies ahead and
                // nothing was skipped.
                SkipToFreeCell();
                station->VehicleBack();
            }
            FaceNextCell();
            return;
        }
    } else if (item && item->templateType == "destpoint") {
        onTransportLeg = false;
        if (auto* point = dynamic_cast<DestPoint*>(item)) {
            vehicleState = -1;
            point->vehiclePresent = true;
            // The vehicle waits here until this unit boards it again on its way home.
            landing = cell->item;
            landingCell = nextCell;
        }
        FaceNextCell();
        return;
    }
    // A walk ends in front of its target: when the next cell belongs to the target and is not
    // free, the unit stops on the cell before it. A free cell of the target is still walked onto.
    if (board && target && !board->IsCellKind(nextCell.first, nextCell.second, CellFree) &&
        board->IsCellOfItem(nextCell.first, nextCell.second, target)) {
        stateMachine->SetState(UnitArrived, -1);
        return;
    }
    FaceNextCell();
}

// Clearing landing marks the vehicle as collected, so NextPathStep no longer sends it back at the
// end of the path. A point without a station leaves vehicleState at -1, and the unit is shown
// walking.
void BaseUnit::StartReturnLeg(DestPoint& point)
{
    onTransportLeg = true;
    ridingHome = true;
    TransportBuilding* station = point.GetStation();
    vehicleState = !station ? -1 : (station->boat ? UnitBoat : UnitBalloon);
    point.vehiclePresent = false;
    point.PlayLeaveSound();
    landing = SharedPtr<LevelItem>();
}

void BaseUnit::SendVehicleBack()
{
    auto* point = dynamic_cast<DestPoint*>(landing.Get());
    landing = SharedPtr<LevelItem>();
    if (!point) return;
    point->vehiclePresent = false;
    if (TransportBuilding* station = point->GetStation()) station->VehicleBack();
}

// May replace both path and pathIndex, so the caller has to read pathIndex again before the first
// step. Whenever it returns early with landing still set and no point cell on the way, the path
// stays as it was and NextPathStep returns the vehicle at its end.
void BaseUnit::PrepareWayHome(int32_t homeRow, int32_t homeColumn)
{
    if (!landing.Get() || onTransportLeg || !board) return;
    auto* point = dynamic_cast<DestPoint*>(landing.Get());
    if (!point) {
        landing = SharedPtr<LevelItem>();
        return;
    }
    const auto onPoint = [&](int32_t row, int32_t column) {
        SharedPtr<BoardCell> cell = board->GetCell(column, row);
        return cell && cell->item.Get() == landing.Get();
    };
    // The work ended on the point: the vehicle takes the unit from here.
    if (onPoint(cellRow, cellColumn)) {
        StartReturnLeg(*point);
        return;
    }
    for (size_t i = size_t(std::max(pathIndex, 0)); i < path.size(); ++i)
        if (onPoint(path[i].first, path[i].second)) return;
    // The way home passes the point by: lead it over the landing cell.
    std::vector<Cell> way =
        board->FindPath(true, landingCell.first, landingCell.second, cellRow, cellColumn, SharedPtr<LevelItem>());
    if (way.size() < 2) return;
    const std::vector<Cell> back =
        board->FindPath(true, homeRow, homeColumn, landingCell.first, landingCell.second, SharedPtr<LevelItem>());
    if (back.size() < 2) return;
    // The first cell of the second part is the landing cell, which already ends the first part, so
    // it is left out: 4 cells to the point and 5 from there home make 8. pathIndex 1 then skips
    // the cell the unit stands on.
    way.insert(way.end(), back.begin() + 1, back.end());
    path = way;
    pathIndex = 1;
}

void BaseUnit::MoveStep(int32_t elapsedMs)
{
    if (state != UnitWalking && state != UnitHome && state != UnitHomeWithBag) return;
    if (size_t(pathIndex) >= path.size()) return;
    const bool returning = state == UnitHome || state == UnitHomeWithBag;
    // Pixels per millisecond. Without a board it is 0.32, so a straight step takes 50 ms; on a
    // transport leg it drops to 0.128 and the same step takes 125 ms.
    float speed = (board ? board->GetWorkerSpeed(returning) : 32.0f) / 100.0f;
    if (onTransportLeg) speed *= 0.4f;
    segmentRemaining -= float(elapsedMs) * speed;
    if (segmentRemaining <= 0.0f) {
        ++pathIndex;
        // The position must move to the reached cell before NextPathStep, which measures the next
        // direction from it. One call finishes at most one step.
        SetCellPosition(nextCell.first, nextCell.second);
        NextPathStep(pathIndex);
        return;
    }
    // The share of the step already done. With 8 of 16 pixels left between columns 3 and 4, t is
    // 0.5 and pixelX is 3.5 * 16 = 56.
    const float t = segmentLength > 0.0f ? (segmentLength - segmentRemaining) / segmentLength : 1.0f;
    pixelX = int32_t((float(cellColumn) + t * float(nextCell.second - cellColumn)) * 16.0f);
    pixelY = int32_t((float(cellRow) + t * float(nextCell.first - cellRow)) * 16.0f);
}

// Expects a cell that lies on the path from pathIndex on; the callers check that first. If it is
// the last cell, nextCell becomes that same cell and the following step ends the path.
void BaseUnit::JumpAlongPathTo(int32_t row, int32_t column)
{
    for (size_t i = size_t(std::max(pathIndex, 0)); i < path.size(); ++i) {
        SetCellPosition(path[i].first, path[i].second);
        if (path[i].first == row && path[i].second == column) {
            const size_t next = i + 1 < path.size() ? i + 1 : i;
            nextCell = path[next];
            pathIndex = int32_t(next);
            FaceNextCell();
            return;
        }
    }
}

void BaseUnit::SkipToFreeCell()
{
    for (size_t i = size_t(std::max(pathIndex, 0)); i < path.size(); ++i)
        if (board && board->IsCellKind(path[i].first, path[i].second, CellFree)) {
            JumpAlongPathTo(path[i].first, path[i].second);
            return;
        }
}

bool BaseUnit::IsOnPath(const Cell& cell) const
{
    return std::find(path.begin(), path.end(), cell) != path.end();
}

// Order matters: a destination point counts only after the start cell, and only if it belongs to
// this very station. A path that meets the point first, or the start cell alone, is no ride.
bool BaseUnit::RidesOnPath(TransportBuilding& station, size_t from) const
{
    if (!board) return false;
    const Cell start = station.GetStartCell();
    bool aboard = false;
    for (size_t i = from; i < path.size(); ++i) {
        if (path[i] == start) {
            aboard = true;
            continue;
        }
        if (!aboard) continue;
        SharedPtr<BoardCell> cell = board->GetCell(path[i].second, path[i].first);
        LevelItem* item = cell ? cell->item.Get() : nullptr;
        if (!item || item->templateType != "destpoint") continue;
        auto* point = dynamic_cast<DestPoint*>(item);
        if (point && point->GetStation() == &station) return true;
    }
    return false;
}

int32_t BaseUnit::ShownState() const
{
    // The bag variant follows its vehicle in the enum: a boat, 13, becomes 14 and a balloon, 15,
    // becomes 16 when the unit carries goods.
    if (vehicleState > 0) return state == UnitHomeWithBag ? vehicleState + 1 : vehicleState;
    return state;
}

void BaseUnit::Update(int32_t elapsedMs)
{
    stateMachine->Update(elapsedMs);
    const int32_t shown = ShownState();
    Image* image = GetStateImage(shown);
    // A shown state without an image stops here, before MoveStep, so the walking and vehicle
    // states need an image for the unit to move.
    if (!image) return;
    if (image->mAnimInfo) {
        period = AtLeastOne(image->mAnimInfo->mTotalAnimTime);
        frameDelay = AtLeastOne(image->mAnimInfo->mFrameDelay);
        frameCount = AtLeastOne(image->mAnimInfo->mFramesPerSequence);
        const bool walking =
            state == UnitWalking || state == UnitHome || state == UnitHomeWithBag || state == UnitHappy;
        const float factor = walking || !board ? 1.0f : board->GetTimeScale();
        const int32_t ms = int32_t(float(elapsedMs) * factor);
        // Ticks are hundredths of a second, and the remainder carries the milliseconds left over:
        // two updates of 16 ms add 1 tick with 6 ms left, then 2 ticks with 2 ms left.
        animTicks += (animRemainder + ms) / 10;
        animRemainder = (animRemainder + ms) % 10;
        previousFrame = frame;
        frame = ((animTicks % period) / frameDelay) % frameCount;
        const NState& current = stateMachine->GetCurrent();
        // A sound starts only when the frame changes, so a frame lasting several updates plays it
        // once, and not within the last 100 ms of a state. It is looked up by the real state, not
        // by the vehicle shown.
        if (frame != previousFrame && !current.endless && current.remaining > 100 && state >= 0 &&
            state < UnitStateCount && (frame == soundFrame1[state] || frame == soundFrame2[state]) &&
            !stateSounds[state].empty())
            NPlayer::Instance()->PlaySound(stateSounds[state]);
    }
    MoveStep(elapsedMs);
}

void BaseUnit::OnStateEnter(NState* entered)
{
    const int32_t id = entered ? entered->id : 0;
    ResetAnimation(id);
    state = id;
}

void BaseUnit::ResetAnimation(int32_t stateId)
{
    if (!GetStateImage(stateId)) return;
    previousFrame = -1;
    frame = 0;
    // Happy units start at a random tick, so a group does not move in step. Digging starts five
    // frame delays in while frame is 0, so on a strip long enough the next Update sees a change to
    // frame 5, and a sound set on that frame plays at once.
    if (stateId == UnitHappy)
        animTicks = RandomInt(0, AtLeastOne(period));
    else if (stateId == UnitDigging)
        animTicks = 5 * frameDelay;
    else
        animTicks = 0;
    animRemainder = 0;
}

bool BaseUnit::CanChangeState(NState* current, NState* next)
{
    // Arrival turns the unit to the path's last cell, often the target it stopped in front of, and
    // must do so before the path is cleared. The change itself is allowed in every case.
    if (current && next && current->id == UnitWalking && next->id == UnitArrived) {
        if (!path.empty()) {
            direction = GetDirection(cellRow, cellColumn, path.back().first, path.back().second);
        }
        path.clear();
        pathIndex = 0;
    }
    return true;
}

void BaseUnit::Draw(Graphics& g)
{
    const int32_t shown = ShownState();
    Image* image = GetStateImage(shown);
    if (!image) return;
    int32_t row = direction;
    if (state == UnitHappy || shown == UnitBalloon || shown == UnitBalloonBag) row = 0;
    if (shown == UnitBalloon || shown == UnitBalloonBag) {
        // Balloons are not animated: the cel is picked by load, 15 - 14 = 1 without goods and 16 -
        // 14 = 2 with them, and raised by half the cel's height.
        g.DrawImageCel(image, pixelX + drawOffsetX - 20, pixelY - 10 - image->GetCelHeight() / 2, shown - 14);
        return;
    }
    // Each direction has its own run of frames in the strip: direction 2, 10 frames per run and
    // frame 3 give cel 23.
    g.DrawImageCel(image, pixelX + drawOffsetX, pixelY + drawOffsetY, frameCount * row + frame);
}

} // namespace Kit
