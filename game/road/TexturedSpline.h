// The picture of a road: a spline through the road points sampled every 6 pixels, a band of
// textured quads along it with its texture repeating, the relief overlay lit by a fixed light,
// and the sample matched to every road point.
#pragma once

#include "game/RoadPoint.h"
#include "game/road/RoadQuad.h"

#include "tavro/FPoint.h"
#include "tavro/SharedPtr.h"
#include "tavro/Spline.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Kit {

class Graphics;
class Image;
class MemoryImage;
class RoadSection;

class TexturedSpline : public Spline
{
public:
    static constexpr int16_t kTransparentMark = 8123;
    static constexpr float kSampleStep = 6.0f;

    TexturedSpline();
    ~TexturedSpline() override;
    TexturedSpline(const TexturedSpline&) = delete;
    TexturedSpline& operator=(const TexturedSpline&) = delete;

    // The spline as constructed (40 knots, not built, not sized), no texture size, no gradients.
    void Reset();
    // Makes the four textures (the source twice, one copy under the other); height may be null.
    // The band's width and tile length are the empty source's size.
    void SetTextures(Image* empty, Image* normal, Image* delimiter, Image* height);
    // Fits and samples the curve, builds the band and matches every point to a sample; then the
    // relief when there is a height texture. The points must stay alive while the spline is used.
    void Build(const std::vector<RoadPoint>& points);
    // One section with the texture of its kind (absent ones only when showAbsent), built road with
    // its relief when drawRelief.
    void DrawSection(const RoadSection& section, Graphics* g, bool showAbsent, bool drawRelief);

    // The steps of Build.
    void FitRoadPoints();
    void CollectSamples();
    void BuildMesh();
    void MatchRoadPoints();
    // The light table and the gradient map of a height texture.
    void PrepareRelief(MemoryImage* height);
    SharedPtr<MemoryImage> BuildRelief(MemoryImage* height);
    static SharedPtr<MemoryImage> MakeTexture(Image* source);
    // The steps of the band (first, last) that a planned section's end marker covers: the
    // section's last step, and the ones before it while together they span less than three
    // quarters of a sample step; first > last when the section has no step.
    std::pair<int32_t, int32_t> MarkerSteps(const RoadSection& section) const;
    // The marker's quad over those steps (the first one's start edge, the last one's end edge),
    // textured with the step-long slice of the delimiter tile around the tile's middle row,
    // where the marker lies.
    RoadQuad MarkerQuad(int32_t first, int32_t last) const;

    using Gradient = std::pair<int16_t, int16_t>;

    float textureWidth = 0.0f;
    float textureHeight = 0.0f;
    float inverseTextureHeight = 0.0f;
    float totalLength = 0.0f;
    SharedPtr<MemoryImage> emptyTexture;
    SharedPtr<MemoryImage> normalTexture;
    SharedPtr<MemoryImage> delimiterTexture;
    SharedPtr<MemoryImage> heightTexture;
    SharedPtr<MemoryImage> reliefImage;
    const std::vector<RoadPoint>* roadPoints = nullptr; // not owned
    std::vector<FPoint> pointSamples;
    std::vector<int32_t> pointSampleIndices;
    std::vector<FPoint> samples;
    std::vector<RoadQuad> quads;
    std::vector<RoadQuad> reliefQuads;
    std::vector<float> lightTable; // 256 x 256, row-major
    std::vector<Gradient> gradientMap;
    int32_t gradientWidth = 0;
    int32_t gradientHeight = 0;

private:
    void DrawQuads(Image* texture, const std::vector<RoadQuad>& list, int32_t first, int32_t last, Graphics* g);
};

} // namespace Kit
