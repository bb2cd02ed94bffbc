// One step of the road band: two textured triangles (A, B, C) and (C, D, B), A and B the start
// edge (u 0 and 1), C and D the end edge.
#pragma once

#include "duzeze/appframework/core/TriVertex.h"

namespace Kit {

struct RoadQuad
{
    TriVertex vertices[6];

    const TriVertex& A() const { return vertices[0]; }
    const TriVertex& B() const { return vertices[1]; }
    const TriVertex& C() const { return vertices[2]; }
    const TriVertex& D() const { return vertices[4]; }
};

} // namespace Kit
