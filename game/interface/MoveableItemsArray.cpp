#include "game/interface/MoveableItemsArray.h"

namespace Kit {

MoveableItemsArray::~MoveableItemsArray()
{
    Clear();
}

void MoveableItemsArray::Add(IMoveItem* item)
{
    if (!item) return;
    for (IMoveItem*& slot : items)
        if (!slot) {
            slot = item;
            return;
        }
    pending.push_back(item);
}

void MoveableItemsArray::Insert(IMoveItem* item)
{
    for (IMoveItem*& slot : items)
        if (!slot) {
            slot = item;
            return;
        }
    items.push_back(item);
}

void MoveableItemsArray::Update(int elapsedMs)
{
    if (!pending.empty()) {
        // Insert never adds to the pending list, so the walk over it is safe.
        for (IMoveItem* item : pending)
            Insert(item);
        pending.clear();
    }
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        IMoveItem* item = items[i];
        if (!item) continue;
        if (item->IsActive()) {
            item->Update(elapsedMs);
        } else {
            items[i] = nullptr;
            delete item;
        }
    }
}

void MoveableItemsArray::Draw(Graphics* g)
{
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        IMoveItem* item = items[i];
        if (item && item->IsActive()) item->Draw(g);
    }
}

void MoveableItemsArray::Clear()
{
    // Taken out first, so that an item whose destructor adds to this array cannot be deleted twice.
    std::vector<IMoveItem*> doomed;
    doomed.swap(items);
    for (IMoveItem* item : doomed)
        delete item;
    std::vector<IMoveItem*> doomedPending;
    doomedPending.swap(pending);
    for (IMoveItem* item : doomedPending)
        delete item;
    // Keep the capacity for the next level (unless a destructor added something meanwhile).
    doomed.clear();
    doomedPending.clear();
    if (items.empty()) items.swap(doomed);
    if (pending.empty()) pending.swap(doomedPending);
}

size_t MoveableItemsArray::Count() const
{
    size_t count = pending.size();
    for (const IMoveItem* item : items)
        if (item) ++count;
    return count;
}

} // namespace Kit
