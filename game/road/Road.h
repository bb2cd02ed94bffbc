// The level's road: a textured band along a spline through the road points, cut into sections
// between consecutive points, each absent, empty (planned), builded or a bridge; the road knows
// the next empty section to build.
#pragma once

#include "game/RoadPoint.h"
#include "game/road/RoadSection.h"
#include "game/road/TexturedSpline.h"

#include "tavro/FPoint.h"
#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class Graphics;
class Image;

class Road
{
public:
    // Loads "IMAGE_II_ROAD_POINTS" (a missing image throws the resource manager's exception).
    Road();
    virtual ~Road();
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    // The most points a road can have: its curve has at most 451 samples, and every point but
    // the last takes two of them (the sample where it is met and the one after).
    static constexpr int32_t kMostPoints = 226;

    // Why the points make no road that Build can lay, as the end of a message ("the road has
    // 10003 points, ..."); empty when every point finds its sample (or there are fewer than two).
    static std::string PointsFault(const std::vector<RoadPoint>& roadPoints);
    // Builds the spline and its sections from the points; a next section counts as chosen until
    // SelectNextSection runs. A road of fewer than two points has no sections and no next
    // section. When some point finds no sample the level is broken (a level's load refuses such
    // a road first, PointsFault): the fatal data error "Road:  (count != points.size())".
    void Build(const std::string& roadTag, const std::vector<RoadPoint>& roadPoints, Image* emptyTexture,
               Image* normalTexture, Image* delimiterTexture, Image* heightTexture);
    // Every section in road order; absent ones only once no section is chosen or being built.
    void Draw(Graphics* g, bool drawRelief);
    // Chooses the first empty section that is not busy (marking it selected); none when there is none.
    void SelectNextSection();
    // Empty outside the sections.
    SharedPtr<RoadSection> GetSection(int32_t index) const;
    // (-500, -500) outside the sections.
    FPoint GetSectionCenter(int32_t index) const;
    // The section is builded now (an index outside the sections is ignored).
    void SetSectionBuilt(int32_t index);
    SharedPtr<RoadSection> GetFirstEmptySection() const;
    int32_t GetFirstEmptySectionIndex() const;
    SharedPtr<RoadSection> GetNextSection() const { return nextSection; }
    // The first empty section whose centre is at most as far from the point as its end; -1 when none.
    int32_t FindEmptySectionAt(int32_t x, int32_t y) const;
    // The centre of the last builded section; (-1, -1) when none is builded.
    FPoint GetLastBuiltSectionCenter() const;
    // The bridge just before the first empty section that is not busy, when the section before
    // that bridge is not empty; else empty.
    SharedPtr<RoadSection> GetBridgeBeforeNextSection() const;
    // Some empty section is busy (being built).
    bool HasBusySection() const;

    TexturedSpline spline;
    Image* roadPointsImage = nullptr; // owned by the resource manager
    std::string tag;
    std::vector<SharedPtr<RoadSection>> sections;
    bool nextSectionChosen = false;
    SharedPtr<RoadSection> nextSection;
    FPoint nextWorkPoint;

private:
    std::vector<RoadPoint> points; // the spline reads them while the road lives
};

} // namespace Kit
