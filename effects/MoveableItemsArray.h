// The owner of moving items: it updates them and deletes those that have ended.
#pragma once

#include "effects/IMoveItem.h"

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
    // Updates every item, then deletes the ones no longer active.
    void Update(int elapsedMs)
    {
        for (size_t i = 0; i < items.size(); ++i)
            items[i]->Update(elapsedMs);
        size_t kept = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i]->IsActive())
                items[kept++] = items[i];
            else
                delete items[i];
        }
        items.resize(kept);
    }
    void Draw(Graphics* g)
    {
        for (IMoveItem* item : items)
            if (item->IsActive()) item->Draw(g);
    }
    void Clear()
    {
        for (IMoveItem* item : items)
            delete item;
        items.clear();
    }

    std::vector<IMoveItem*> items;
};

} // namespace Kit
