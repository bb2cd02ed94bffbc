// One section of a level's road, between two consecutive road points: its geometry, the cell of
// its centre, its kind and its build flags.
#pragma once

#include "tavro/FPoint.h"

#include <cstdint>

namespace Kit {

class RoadSection
{
public:
    RoadSection() = default;
    virtual ~RoadSection() = default;

    // Stores the ends and sample indices; centre = (start + end) / 2, work point =
    // (start + preEnd) / 2; the centre's cell (each coordinate truncated, then divided by 16
    // toward zero); kind 0, not selected, not busy.
    void Init(int32_t first, int32_t last, FPoint startPoint, FPoint endPoint, FPoint preEnd);

    FPoint start;
    FPoint end;
    FPoint center;
    FPoint workPoint;
    int32_t row = 0;
    int32_t column = 0;
    int32_t firstSample = 0;
    int32_t lastSample = 0;
    int32_t kind = 0; // RoadPointKind
    bool selected = false;
    bool busy = false;
};

} // namespace Kit
