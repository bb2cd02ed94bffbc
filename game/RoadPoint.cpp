/*
 * Maps a road point's type text to its kind by exact, case-sensitive comparison, falling back to
 * RoadPointUnknown.
 */
#include "game/RoadPoint.h"

int32_t ParseRoadPointKind(const std::string& text)
{
    if (text == "absent") return RoadPointAbsent;
    if (text == "empty") return RoadPointEmpty;
    if (text == "builded") return RoadPointBuilded;
    if (text == "bridge") return RoadPointBridge;
    return RoadPointUnknown;
}
