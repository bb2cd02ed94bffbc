// Four resource amounts in the order food, wood, stones, gold (an item's gives and needs).
#pragma once

#include <cstdint>

namespace Kit {

// Resource kinds as the rules number them: 0 food, 1 wood, 2 gold, 3 stones.
enum ResKind : int32_t
{
    ResFood = 0,
    ResWood = 1,
    ResGold = 2,
    ResStones = 3
};

struct ResourceAmounts
{
    int32_t food = 0;
    int32_t wood = 0;
    int32_t stones = 0;
    int32_t gold = 0;

    bool IsZero() const { return food == 0 && wood == 0 && stones == 0 && gold == 0; }
    void Add(const ResourceAmounts& other)
    {
        food += other.food;
        wood += other.wood;
        stones += other.stones;
        gold += other.gold;
    }
    void Subtract(const ResourceAmounts& other)
    {
        food -= other.food;
        wood -= other.wood;
        stones -= other.stones;
        gold -= other.gold;
    }
    // Each of the first record's amounts is at least the matching amount of the second.
    static bool Covers(const ResourceAmounts& first, const ResourceAmounts& second)
    {
        return first.food >= second.food && first.wood >= second.wood && first.stones >= second.stones &&
               first.gold >= second.gold;
    }
    bool operator==(const ResourceAmounts& other) const = default;
};

} // namespace Kit
