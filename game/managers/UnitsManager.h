// The workers of a level: created at the castle, sent on the player's orders and road orders,
// credited with what they bring home, and lined up to celebrate a won level.
#pragma once

#include "game/managers/BaseManager.h"

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Kit {

class BaseUnit;
class Graphics;
class LevelItem;
class UserUnit;

class UnitsManager : public BaseManager
{
public:
    UnitsManager() = default;
    // Stores the board, finds the castle (a level without one is a fatal data error), takes the
    // workers' start cell from it (its cell plus the game values "start_y" rows and "start_x"
    // columns), sets the celebration spots, creates one worker (ten on the valley board) and
    // chooses the road's next section.
    void Init(LevelBoard* owner) override;
    void Update(int32_t elapsedMs) override;
    // Every worker in list order (the board draws them through its items container instead).
    void Draw(Graphics& g) override;
    void OnEvent(Event* event) override;

    // One new worker inside the castle with the images and sounds of its states; a missing
    // image throws the resource manager's exception.
    SharedPtr<UserUnit> CreateUnit();
    // The player's order on an item: true when a worker was sent (or the kind needs nobody).
    virtual bool OrderItem(const SharedPtr<LevelItem>& item);
    // Pays the item's needs and sends the worker: false while a win is pending or when no walk
    // can start (nothing is paid then).
    bool SendWorker(const SharedPtr<BaseUnit>& worker, const SharedPtr<LevelItem>& item);
    SharedPtr<BaseUnit> GetFreeUnit();
    // Workers whose busy flag is clear; an empty worker entry throws.
    virtual int32_t CountIdleUnits();
    virtual bool HasFreeUnit();
    // False while a road worker is assigned, else whether a worker is free.
    virtual bool CanBuildRoad();
    // Orders the next road section; true when a worker was sent.
    virtual bool BuildRoad();
    // The road's tag reports its task once no empty section is left.
    void CheckRoadComplete();
    void RefreshCastleIdleCount();
    // The workers line up in front of the castle and celebrate.
    virtual void CelebrateWin();
    // The spots (row, column offsets from the castle's cell) for the current number of workers.
    std::vector<std::pair<int32_t, int32_t>> GetCelebrationSpots() const;
    // True when no worker stands on the cell (row first, as the board passes it).
    virtual bool IsCellFree(int32_t row, int32_t column);

    // On (always in the game): Init requires the castle (a level without one is a fatal data
    // error) and creates the workers. The board's own tests switch it off to run boards of their
    // own without workers; a castle-less board then has the start cell (0, 0).
    static bool staffed;

    std::vector<SharedPtr<BaseUnit>> units;
    int32_t startRow = 0;
    int32_t startColumn = 0;
    SharedPtr<BaseUnit> roadWorker; // set while a worker is on a road section
    std::vector<std::pair<int32_t, int32_t>> celebrationSpots;
    SharedPtr<LevelItem> castle;

private:
    // The custom cursor shows busy while no worker is free.
    void RefreshCursor();
    void CreditGoods(const SharedPtr<LevelItem>& item);
};

} // namespace Kit
