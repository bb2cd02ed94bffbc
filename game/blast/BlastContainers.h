// The blast game's grid, removal-fade grid and object pool.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace Kit {

class Image;

// A row-major grid: index = row x columns + column.
template <class T>
class Field2D
{
public:
    Field2D() = default;
    virtual ~Field2D() = default;

    // Stores the size and refills the cells with default values.
    void Resize(int32_t newColumns, int32_t newRows)
    {
        columns = newColumns;
        rows = newRows;
        count = columns * rows;
        cells.clear();
        cells.resize(size_t(count < 0 ? 0 : count), T());
    }
    void Fill(const T& value)
    {
        for (T& cell : cells)
            cell = value;
    }
    bool Inside(int32_t row, int32_t column) const { return row >= 0 && row < rows && column >= 0 && column < columns; }
    T& At(int32_t row, int32_t column) { return cells[size_t(row * columns + column)]; }
    const T& At(int32_t row, int32_t column) const { return cells[size_t(row * columns + column)]; }
    int32_t Index(int32_t row, int32_t column) const { return row * columns + column; }

    // Element-pointer grids: the callback for every element in index order, then every cell empty.
    template <class Callback>
    void ReleaseAll(Callback&& callback)
    {
        for (T& cell : cells) {
            if (cell) callback(cell);
            cell = T();
        }
    }
    // Element-pointer grids: every row takes what the row below held (callback (element, new row,
    // new column, old row, old column) for each element moved); the last row ends empty and what
    // row 0 held is dropped.
    template <class Callback>
    void ShiftUp(Callback&& callback)
    {
        for (int32_t r = 1; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                T moved = At(r, c);
                At(r - 1, c) = moved;
                if (moved) callback(moved, r - 1, c, r, c);
                At(r, c) = T();
            }
    }
    void ShiftUp()
    {
        ShiftUp([](T, int32_t, int32_t, int32_t, int32_t) {});
    }

    std::vector<T> cells;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t count = 0;
};

// One fading picture of a removed element.
struct sRemovedElement
{
    Image* image = nullptr; // not owned
    float x = 0.0f;         // grid pixels
    float y = 0.0f;
    float life = 0.0f;      // 7 when written, one less per step, -1 once below 0
    bool active = false;
};

template <class T>
class FieldRemoving2D : public Field2D<T>
{
public:
    // One fade step for every active record whose life is 0 or more.
    void Step()
    {
        for (T& record : this->cells)
            if (record.active && record.life >= 0.0f) {
                record.life -= 1.0f;
                if (record.life < 0.0f) record.life = -1.0f;
            }
    }
};

// What the pool asks of its objects.
class IPoolObject
{
public:
    virtual ~IPoolObject() = default;
    virtual void OnAcquire() = 0;
    virtual void OnRelease() = 0;
};

// The in-use flag of a pooled object.
class PoolObject
{
public:
    bool inUse = false;
};

// Objects made once (180 of them) and handed out again and again; it owns them.
template <class T>
class ObjectsPool
{
public:
    static constexpr int32_t kObjectCount = 180;

    ObjectsPool() = default;
    virtual ~ObjectsPool()
    {
        for (T* object : objects)
            delete object;
        objects.clear();
    }
    ObjectsPool(const ObjectsPool&) = delete;
    ObjectsPool& operator=(const ObjectsPool&) = delete;

    // Makes the objects, each given to the release hook and released: all start free. Called by
    // the constructor of the derived pool, so that its hook is the one called.
    void CreateObjects()
    {
        count = kObjectCount;
        objects.assign(size_t(count), nullptr);
        for (int32_t i = 0; i < count; ++i) {
            objects[size_t(i)] = new T();
            OnRelease(objects[size_t(i)]);
            objects[size_t(i)]->OnRelease();
        }
    }
    // The first free object, acquired; none free is an error.
    T* Acquire()
    {
        for (T* object : objects)
            if (!object->inUse) {
                object->OnAcquire();
                return object;
            }
        throw std::runtime_error("ObjectsPool: no free object");
    }
    void ReleaseAll()
    {
        for (T* object : objects) {
            OnRelease(object);
            object->OnRelease();
        }
    }
    int32_t InUseCount() const
    {
        int32_t n = 0;
        for (T* object : objects)
            n += object->inUse ? 1 : 0;
        return n;
    }
    // Called for every object that goes back to the pool.
    virtual void OnRelease(T* /*object*/) {}

    int32_t count = 0;
    std::vector<T*> objects;
};

} // namespace Kit
