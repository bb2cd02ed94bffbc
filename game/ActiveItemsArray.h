// A pool of moving, drawable items of one kind, reused once inactive; it owns what it holds.
#pragma once

#include <cstddef>
#include <vector>

namespace Kit {

class Graphics;

template <class T>
class ActiveItemsArray
{
public:
    ActiveItemsArray() = default;
    virtual ~ActiveItemsArray() { Clear(); }
    ActiveItemsArray(const ActiveItemsArray&) = delete;
    ActiveItemsArray& operator=(const ActiveItemsArray&) = delete;

    // Updates the active items present when the walk starts.
    void Update(int elapsedMs)
    {
        const size_t count = items.size();
        for (size_t i = 0; i < count; ++i)
            if (items[i]->IsActive()) items[i]->Update(elapsedMs);
    }
    void Draw(Graphics* g)
    {
        const size_t count = items.size();
        for (size_t i = 0; i < count; ++i)
            if (items[i]->IsActive()) items[i]->Draw(g);
    }
    // True when some item is active.
    bool AnyActive() const
    {
        for (T* item : items)
            if (item->IsActive()) return true;
        return false;
    }
    // The first inactive item, or a new one appended (made inactive by its default constructor).
    T* Acquire()
    {
        for (T* item : items)
            if (!item->IsActive()) return item;
        items.push_back(new T());
        return items.back();
    }
    // Deletes every item (null entries skipped).
    void Clear()
    {
        for (T* item : items)
            if (item) delete item;
        items.clear();
    }

    std::vector<T*> items;
};

} // namespace Kit
