/*
 * Lays a level's road and answers which part of it to build next. Build copies the points, has the
 * spline turn them into samples and makes a section between each two neighbouring matched points;
 * the queries then scan the sections in road order by kind and busy flag. SelectNextSection's
 * choice also decides whether Draw shows absent sections. PointsFault runs the curve part of Build
 * on a temporary spline, so a road can be refused beforehand.
 */
#include "game/road/Road.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "tavro/FatalDataError.h"

namespace Kit {

namespace detail {
namespace {

// PointsFault and Build both pass this limit; with different values the check could accept a road
// that Build cannot match.
constexpr int32_t kMostSamples = 450;

} // namespace
} // namespace detail

std::string Road::PointsFault(const std::vector<RoadPoint>& roadPoints)
{
    const size_t n = roadPoints.size();
    if (n < 2) return std::string();
    if (n > size_t(kMostPoints))
        return "the road has " + std::to_string(n) + " points, more than a road can have (at most " +
               std::to_string(kMostPoints) + ")";
    // The curve as Build lays it; the textures do not move the samples.
    TexturedSpline curve;
    curve.Init(int32_t(n), int32_t(n), detail::kMostSamples);
    curve.roadPoints = &roadPoints;
    curve.FitRoadPoints();
    curve.CollectSamples();
    // A point claims the sample just before its distance stops falling: distances 9, 2, 4 claim
    // the one at 2. When samples run out, the closing one serves the next waiting point.
    curve.MatchRoadPoints();
    const size_t matched = curve.pointSamples.size();
    if (matched == n) return std::string();
    return "the road's curve (a sample every " + std::to_string(int(TexturedSpline::kSampleStep)) +
           " pixels, " + std::to_string(detail::kMostSamples + 1) + " at most) meets only " +
           std::to_string(matched) + " of its " + std::to_string(n) +
           " points: the road is too long or its points lie too close together";
}

Road::Road() : roadPointsImage(gApp->mResourceManager->GetImageThrow("IMAGE_II_ROAD_POINTS").GetImage()) {}

Road::~Road()
{
    nextSection.Reset();
    sections.clear();
}

void Road::Build(const std::string& roadTag, const std::vector<RoadPoint>& roadPoints, Image* empty, Image* normal,
                 Image* delimiter, Image* height)
{
    tag = roadTag;
    nextSectionChosen = true;
    nextSection.Reset();
    sections.clear();
    points = roadPoints;
    const int32_t n = int32_t(points.size());
    if (n < 2) {
        // Nothing to lay a curve through: no sections, nothing chosen, nothing drawn.
        nextSectionChosen = false;
        spline.samples.clear();
        spline.quads.clear();
        spline.reliefQuads.clear();
        spline.pointSamples.clear();
        spline.pointSampleIndices.clear();
        return;
    }

    spline.Init(n, n, detail::kMostSamples);
    // The textures come first, because the mesh takes its width and v scale from them and the
    // relief needs the height texture.
    spline.SetTextures(empty, normal, delimiter, height);
    // The spline keeps a pointer to this vector, so it gets the member copy, not the caller's
    // argument.
    spline.Build(points);

    const std::vector<int32_t>& indices = spline.pointSampleIndices;
    const std::vector<FPoint>& matched = spline.pointSamples;
    const size_t k = matched.size();
    for (size_t i = 1; i < k; ++i) {
        auto section = MakeShared<RoadSection>();
        const int32_t first = indices[i - 1];
        const int32_t last = indices[i];
        const int32_t preEnd = last > 0 ? last - 1 : 0;
        section->Init(first, last, matched[i - 1], matched[i], spline.samples[size_t(preEnd)]);
        sections.push_back(section);
    }
    // With a point missed, section i need no longer start at point i, so no kinds are copied and
    // they stay 0.
    if (k != size_t(n)) {
        FatalDataError("Road:  (count != points.size())");
        return;
    }
    // A section takes its starting point's kind; the last point's kind goes unused.
    for (size_t i = 0; i + 1 < k; ++i)
        sections[i]->kind = points[i].kind;
}

void Road::Draw(Graphics* g, bool drawRelief)
{
    const bool showAbsent = !nextSectionChosen && !HasBusySection();
    for (const auto& section : sections)
        spline.DrawSection(*section, g, showAbsent, drawRelief);
}

void Road::SelectNextSection()
{
    // When no section qualifies, nextWorkPoint keeps its old value, so it means something only
    // while nextSection is set.
    nextSectionChosen = false;
    nextSection.Reset();
    for (const auto& section : sections) {
        if (section->kind == RoadPointEmpty && !section->busy) {
            nextSectionChosen = true;
            nextWorkPoint = section->workPoint;
            nextSection = section;
            section->selected = true;
            return;
        }
    }
}

SharedPtr<RoadSection> Road::GetSection(int32_t index) const
{
    if (index < 0 || size_t(index) >= sections.size()) return SharedPtr<RoadSection>();
    return sections[size_t(index)];
}

FPoint Road::GetSectionCenter(int32_t index) const
{
    if (index < 0 || size_t(index) >= sections.size()) return FPoint(-500.0f, -500.0f);
    return sections[size_t(index)]->center;
}

void Road::SetSectionBuilt(int32_t index)
{
    if (index < 0 || size_t(index) >= sections.size()) return;
    // HasBusySection counts only empty sections, so this section drops out of it even though its
    // busy flag is untouched.
    sections[size_t(index)]->kind = RoadPointBuilded;
}

SharedPtr<RoadSection> Road::GetFirstEmptySection() const
{
    const int32_t index = GetFirstEmptySectionIndex();
    return index < 0 ? SharedPtr<RoadSection>() : sections[size_t(index)];
}

int32_t Road::GetFirstEmptySectionIndex() const
{
    // Busy sections count here too, unlike in SelectNextSection.
    for (size_t i = 0; i < sections.size(); ++i)
        if (sections[i]->kind == RoadPointEmpty) return int32_t(i);
    return -1;
}

int32_t Road::FindEmptySectionAt(int32_t x, int32_t y) const
{
    const FPoint at{float(x), float(y)};
    for (size_t i = 0; i < sections.size(); ++i) {
        const RoadSection& section = *sections[i];
        if (section.kind != RoadPointEmpty) continue;
        // Squared distances are compared: ends (0, 0) and (60, 0) give centre (30, 0) and limit
        // 900, so (30, 25) with 625 hits and (30, 31) with 961 misses.
        const FPoint toPoint = at - section.center;
        const FPoint toEnd = section.end - section.center;
        if (toPoint.x * toPoint.x + toPoint.y * toPoint.y <= toEnd.x * toEnd.x + toEnd.y * toEnd.y)
            return int32_t(i);
    }
    return -1;
}

FPoint Road::GetLastBuiltSectionCenter() const
{
    for (size_t i = sections.size(); i > 0; --i)
        if (sections[i - 1]->kind == RoadPointBuilded) return sections[i - 1]->center;
    return FPoint(-1.0f, -1.0f);
}

SharedPtr<RoadSection> Road::GetBridgeBeforeNextSection() const
{
    size_t k = 0;
    while (k < sections.size() && !(sections[k]->kind == RoadPointEmpty && !sections[k]->busy))
        ++k;
    if (k == sections.size() || k == 0) return SharedPtr<RoadSection>();
    // Builded, bridge, empty gives k = 2 and returns section 1; a bridge that opens the road has
    // nothing before it and is not returned.
    if (sections[k - 1]->kind == RoadPointBridge && k >= 2 && sections[k - 2]->kind != RoadPointEmpty)
        return sections[k - 1];
    return SharedPtr<RoadSection>();
}

bool Road::HasBusySection() const
{
    for (const auto& section : sections)
        if (section->kind == RoadPointEmpty && section->busy) return true;
    return false;
}

} // namespace Kit
