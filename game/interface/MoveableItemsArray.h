// A list of moving items (comets, particles) that it owns and deletes.
#pragma once

#include "effects/IMoveItem.h"

#include <cstddef>
#include <vector>

namespace Kit {

class Graphics;

class MoveableItemsArray
{
public:
    MoveableItemsArray() = default;
    ~MoveableItemsArray() { Clear(); }
    MoveableItemsArray(const MoveableItemsArray&) = delete;
    MoveableItemsArray& operator=(const MoveableItemsArray&) = delete;

    // Takes ownership.
    void Add(IMoveItem* item)
    {
        if (item) items.push_back(item);
    }
    // Updates the active items, then deletes those no longer active.
    void Update(int elapsedMs)
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]->IsActive()) items[i]->Update(elapsedMs);
        size_t kept = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i]->IsActive())
                items[kept++] = items[i];
            else
                delete items[i];
        }
        items.resize(kept);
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
