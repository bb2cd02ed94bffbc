// A point of a level's road and the kinds of road point.
#pragma once

#include <cstdint>
#include <string>

// The kind of a road point, from its "type" text; the section starting there takes it.
enum RoadPointKind : int32_t
{
    RoadPointUnknown = 0,
    RoadPointAbsent = 1,
    RoadPointEmpty = 2,
    RoadPointBuilded = 3,
    RoadPointBridge = 4
};

// A point of the road in board pixels.
struct RoadPoint
{
    float x = 0.0f;
    float y = 0.0f;
    int32_t kind = RoadPointUnknown;
};

// "absent" 1, "empty" 2, "builded" 3, "bridge" 4; any other text (compared exactly) 0.
int32_t ParseRoadPointKind(const std::string& text);
