// The player's stock during a level: the four amounts, the gathered totals and two counters; every
// change of an amount is announced on the event queue.
#pragma once

#include "tavro/SharedPtr.h"

#include <cstdint>

namespace Kit {

class LevelItem;

class Resources
{
public:
    Resources() = default;
    virtual ~Resources() = default;

    // Each non-zero amount becomes 0 with its change event (food, wood, gold, stones); the totals
    // and counters become 0 without events.
    void Reset();
    // For each non-zero argument in this order: a positive one adds to its total; the amount
    // changes by it and its change event is sent.
    void AddAll(int32_t addFood, int32_t addWood, int32_t addGold, int32_t addStones);
    void AddFood(int32_t amount) { AddAll(amount, 0, 0, 0); }
    void AddWood(int32_t amount) { AddAll(0, amount, 0, 0); }
    void AddGold(int32_t amount) { AddAll(0, 0, amount, 0); }
    void AddStones(int32_t amount) { AddAll(0, 0, 0, amount); }
    // Stores the amount and sends its change event only when it differs.
    void SetFood(int32_t amount);
    void SetWood(int32_t amount);
    void SetGold(int32_t amount);
    void SetStones(int32_t amount);
    // Each argument is at most the stock's amount.
    bool HasEnough(int32_t needWood, int32_t needGold, int32_t needStones) const;
    // What the stock lacks of each amount (food, wood, gold, stones), 0 where it covers it.
    void GetMissing(int32_t needFood, int32_t needWood, int32_t needGold, int32_t needStones, int32_t& missFood,
                    int32_t& missWood, int32_t& missGold, int32_t& missStones) const;
    // GetMissing with the item's current needs; with no item the outputs stay as they were.
    void GetMissingForItem(const LevelItem* item, int32_t& missFood, int32_t& missWood, int32_t& missGold,
                           int32_t& missStones) const;
    // The one stock covers the item's current needs (nothing of the four is missing).
    static bool HasEnoughForItem(const LevelItem* item);

    // The one stock; stored by the level screen.
    static void SetInstance(const SharedPtr<Resources>& stock);
    // Drops the program's reference to the stock.
    static void ReleaseInstance();

    int32_t food = 0;
    int32_t stones = 0;
    int32_t gold = 0;
    int32_t wood = 0;
    int32_t foodGathered = 0;
    int32_t stonesGathered = 0;
    int32_t goldGathered = 0;
    int32_t woodGathered = 0;
    int32_t buildingsConstructed = 0;
    int32_t artefactsDugOut = 0;

private:
    void Change(int32_t& amount, int32_t& total, int32_t by, int32_t eventCode);
    void Set(int32_t& amount, int32_t value, int32_t eventCode);
};

// The stock; an empty one throws yasper::NullPointerException when used.
SharedPtr<Resources> GetResources();

} // namespace Kit
