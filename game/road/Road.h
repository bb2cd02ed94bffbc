// The level's road: its tag, its points, its sections in road order and the next section to build.
#pragma once

#include "game/RoadPoint.h"
#include "game/road/RoadSection.h"

#include "tavro/FPoint.h"
#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class Image;

class Road
{
public:
    // Loads "IMAGE_II_ROAD_POINTS" (a missing image throws the resource manager's exception).
    Road();
    virtual ~Road() = default;
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    // Keeps the tag, the points and the textures; a next section counts as chosen. The spline and
    // its sections come with the road mesh; until then the road has no sections.
    void Build(const std::string& roadTag, const std::vector<RoadPoint>& roadPoints, Image* emptyTexture,
               Image* normalTexture, Image* delimiterTexture, Image* heightTexture);
    // Chooses the first empty section that is not busy (marking it selected); none when there is none.
    void SelectNextSection();
    SharedPtr<RoadSection> GetSection(int32_t index) const;
    SharedPtr<RoadSection> GetNextSection() const { return nextSection; }
    int32_t GetFirstEmptySectionIndex() const;
    bool HasBusySection() const;

    Image* roadPointsImage = nullptr; // owned by the resource manager
    std::string tag;
    std::vector<RoadPoint> points;
    std::vector<SharedPtr<RoadSection>> sections;
    bool nextSectionChosen = false;
    SharedPtr<RoadSection> nextSection;
    FPoint nextWorkPoint;
    Image* emptyTexture = nullptr;
    Image* normalTexture = nullptr;
    Image* delimiterTexture = nullptr;
    Image* heightTexture = nullptr;
};

} // namespace Kit
