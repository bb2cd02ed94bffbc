// One element of the blast field: its kind, its cell and its pixel position while it moves.
#pragma once

#include "game/blast/BlastContainers.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Kit {

class Image;
class NPyroEffect;

// Fills the shared element image table when it is not filled yet.
void LoadBlastElementImages();
// Empties the shared table and clears its filled flag (each new field does it).
void ResetBlastElementImages();
// The shared table's image of a kind (null outside 0 to 16 or before the table is filled).
Image* GetBlastTableImage(int32_t kind);
// How often the table has been filled since the program started.
int32_t GetBlastImageTableFills();

class Element : public PoolObject, public IPoolObject
{
public:
    enum class Rounding
    {
        Down, // falling and sliding to the right
        Up    // sliding to the left
    };

    Element();
    ~Element() override;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    void OnAcquire() override { inUse = true; }
    // Drops the bomb effect; position, cell, kind and colour group stay.
    void OnRelease() override;

    // The kind, its colour group, its image, and the bomb effect of a super bomb.
    void SetKind(int32_t newKind);
    // (row, column) of the pixel position.
    std::pair<int32_t, int32_t> GetCellFromPosition(Rounding mode) const;
    // Moves the bomb effect, if any, to the element's position.
    void SyncEffect();

    float x = 0.0f;
    float y = 0.0f;
    int32_t row = 0;
    int32_t column = 0;
    int32_t kind = 0;
    int32_t colourGroup = 0;
    bool onField = false;
    Image* image = nullptr;
    NPyroEffect* effect = nullptr; // owned; only for a super bomb
};

} // namespace Kit
