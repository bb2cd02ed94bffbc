// An owning container of moving items (effects, particles, ribbons): it updates and draws them and
// deletes each one at the first update after it reported that it ended.
//
// Items keep their slot for as long as they live; a finished item's slot is set to null and reused
// by the next addition. Items may be added at any time, also from inside the update or draw of
// another item: an addition either fills a free slot in place or waits in the pending list, which
// the next Update places before its walk. The walk's bound is fixed before it starts and the slot
// vector is never resized during a walk.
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
    virtual ~MoveableItemsArray();
    MoveableItemsArray(const MoveableItemsArray&) = delete;
    MoveableItemsArray& operator=(const MoveableItemsArray&) = delete;

    // Takes ownership: into the lowest free slot at once, else into the pending list. Null is
    // ignored.
    void Add(IMoveItem* item);
    // Places the pending items (in the order they came), then walks the slots that existed before
    // the walk: an active item is updated, an ended one deleted and its slot freed.
    void Update(int elapsedMs);
    // Draws every active item in slot order.
    void Draw(Graphics* g);
    // Deletes every item held, pending ones included, and empties the slots. (Pending items are
    // dropped too: placing them later would bring back effects of a level that was cleared away.)
    void Clear();
    // The number of items held, placed or pending.
    size_t Count() const;
    // The item in a slot (null when free), for owners and tests that look at a placed item.
    IMoveItem* At(size_t slot) const { return slot < items.size() ? items[slot] : nullptr; }

    std::vector<IMoveItem*> pending; // owned; placed at the next Update
    std::vector<IMoveItem*> items;   // owned; null = a free slot

private:
    // Used by Update: the lowest free slot, else appended.
    void Insert(IMoveItem* item);
};

} // namespace Kit
