// A list of moving items (comets, particles) that it owns and deletes.
#pragma once

#include "effects/IMoveItem.h"

#include <vector>

namespace Kit {

class MoveableItemsArray
{
public:
    MoveableItemsArray() = default;
    ~MoveableItemsArray() { Clear(); }
    MoveableItemsArray(const MoveableItemsArray&) = delete;
    MoveableItemsArray& operator=(const MoveableItemsArray&) = delete;

    void Add(IMoveItem* item) { items.push_back(item); }
    void Update(int elapsedMs)
    {
        for (IMoveItem* item : items)
            if (item->IsActive()) item->Update(elapsedMs);
    }
    // Draws the active items.
    void Draw(Graphics* g)
    {
        for (IMoveItem* item : items)
            if (item->IsActive()) item->Draw(g);
    }
    // Deletes every moving item and empties the array.
    void Clear()
    {
        for (IMoveItem* item : items)
            delete item;
        items.clear();
    }

    std::vector<IMoveItem*> items;
};

} // namespace Kit
