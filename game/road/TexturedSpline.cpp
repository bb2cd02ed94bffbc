#include "game/road/TexturedSpline.h"

#include "effects/RenderTarget.h"
#include "game/road/RoadSection.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/SplineVector.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Kit {

namespace detail {
namespace {

constexpr int32_t kLightSize = 256;
constexpr int32_t kMostReliefRows = 1 << 16;

// The value truncated toward zero, held within 32 bits (a non-finite one gives 0).
int32_t TruncateToInt(double value)
{
    if (!std::isfinite(value)) return 0;
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return int32_t(value);
}

// An edge of the band at p across the chord a -> b: its u = 0 and u = 1 ends.
void EdgeAt(FPoint p, FPoint a, FPoint b, float width, FPoint& low, FPoint& high)
{
    FPoint n(b.y - a.y, a.x - b.x);
    n.Normalize();
    const FPoint half = n * (width / 2.0f);
    low = p - half;
    high = p + half;
}

} // namespace
} // namespace detail

TexturedSpline::TexturedSpline()
{
    Reset();
}

TexturedSpline::~TexturedSpline()
{
    gradientMap.clear();
    quads.clear();
    samples.clear();
    emptyTexture.Reset();
    normalTexture.Reset();
    delimiterTexture.Reset();
    heightTexture.Reset();
    reliefImage.Reset();
}

void TexturedSpline::Reset()
{
    knotCount = 40;
    parameters.assign(40, 0.0);
    knotX.clear();
    knotY.clear();
    built = false;
    initialised = false;
    samples.clear();
    Spline::samples.clear();
    sampleCapacity = 0;
    sampleCount = 0;
    textureWidth = 0.0f;
    textureHeight = 0.0f;
    gradientMap.clear();
    gradientWidth = gradientHeight = 0;
}

SharedPtr<MemoryImage> TexturedSpline::MakeTexture(Image* source)
{
    const int32_t w = source->GetWidth();
    const int32_t h = source->GetHeight();
    SharedPtr<MemoryImage> texture = detail::MakeDisplayImage(w, 2 * h, true);
    // The blank carries alpha before the source is drawn onto it, so that a partly transparent
    // source (the planned road's marking, through which the ground shows) keeps its alpha rather
    // than being blended onto black as onto an opaque image.
    texture->ForceAlphaFlags(false, true);
    texture->SetBlitHint(true);
    texture->DropCpuPixels();
    {
        std::unique_ptr<Graphics> g(texture->CreateGraphics());
        g->DrawImage(source, 0, 0);
        g->DrawImage(source, 0, h);
    }
    return texture;
}

void TexturedSpline::SetTextures(Image* empty, Image* normal, Image* delimiter, Image* height)
{
    emptyTexture = empty ? MakeTexture(empty) : SharedPtr<MemoryImage>();
    normalTexture = normal ? MakeTexture(normal) : SharedPtr<MemoryImage>();
    delimiterTexture = delimiter ? MakeTexture(delimiter) : SharedPtr<MemoryImage>();
    heightTexture = height ? MakeTexture(height) : SharedPtr<MemoryImage>();
    textureWidth = empty ? float(empty->GetWidth()) : 0.0f;
    textureHeight = empty ? float(empty->GetHeight()) : 0.0f;
    inverseTextureHeight = 1.0f / textureHeight;
}

void TexturedSpline::Build(const std::vector<RoadPoint>& points)
{
    samples.clear();
    roadPoints = &points;
    FitRoadPoints();
    CollectSamples();
    BuildMesh();
    MatchRoadPoints();
    if (heightTexture) reliefImage = BuildRelief(heightTexture.Get());
}

void TexturedSpline::FitRoadPoints()
{
    const std::vector<RoadPoint>& p = *roadPoints;
    const int32_t n = int32_t(p.size());
    if (n < 2) return;
    // The knots run backward, so the samples (last knot to first) run from the first point on.
    for (int32_t i = 0; i < n; ++i)
        SetKnot(n - 1 - i, p[size_t(i)].x, p[size_t(i)].y);
    const FPoint p0(p[0].x, p[0].y), p1(p[1].x, p[1].y);
    const FPoint last(p[size_t(n - 1)].x, p[size_t(n - 1)].y), beforeLast(p[size_t(n - 2)].x, p[size_t(n - 2)].y);
    SplineVector startVector = SplineVector::FromPoints(p0, p1);
    SplineVector endVector = SplineVector::FromPoints(last, beforeLast);
    const float startAngle = startVector.GetAngle();
    const float endAngle = endVector.GetAngle();
    Spline::Build(n, startAngle, endAngle, 10.0, 10.0);
    SampleByLength(kSampleStep);
}

void TexturedSpline::CollectSamples()
{
    const int32_t count = GetSampleCount();
    if (count < 4) return;
    samples.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        samples.push_back(GetSamplePoint(i));
}

void TexturedSpline::BuildMesh()
{
    quads.clear();
    totalLength = 0.0f;
    const int32_t n = int32_t(samples.size());
    if (n < 4) return;
    const float w = textureWidth;
    const float h = textureHeight;
    const auto& s = samples;

    // Edge j: at s(0) across s(0)..s(2); at s(j + 1) across s(j)..s(j + 2); at s(N - 1) across
    // the last chord. The closing sample (the last point itself) can lie a fraction of a pixel
    // from the sample before, or even behind it where the curve's end bends back over its last
    // fraction of a pixel; across so short a chord the end would stand aslant or turned round (a
    // folded wedge), so the last edge is taken across the chord from the latest sample at least
    // half a step back.
    std::vector<FPoint> low(size_t(n - 1)), high(size_t(n - 1));
    detail::EdgeAt(s[0], s[0], s[2], w, low[0], high[0]);
    for (int32_t j = 1; j <= n - 3; ++j)
        detail::EdgeAt(s[size_t(j + 1)], s[size_t(j)], s[size_t(j + 2)], w, low[size_t(j)], high[size_t(j)]);
    int32_t back = n - 2;
    while (back > 0 && PointDistance(s[size_t(back)], s[size_t(n - 1)]) < 0.5f * kSampleStep)
        --back;
    detail::EdgeAt(s[size_t(n - 1)], s[size_t(back)], s[size_t(n - 1)], w, low[size_t(n - 2)], high[size_t(n - 2)]);

    float d = 0.0f;
    quads.reserve(size_t(n - 2));
    for (int32_t j = 0; j <= n - 3; ++j) {
        const FPoint step = s[size_t(j + 1)] - s[size_t(j)];
        const float length = std::sqrt(step.x * step.x + step.y * step.y);
        totalLength += length;
        const float vs = d * 0.5f / h;
        const float ve = (d + length) * 0.5f / h;
        const TriVertex a(low[size_t(j)].x, low[size_t(j)].y, 0.0f, vs);
        const TriVertex b(high[size_t(j)].x, high[size_t(j)].y, 1.0f, vs);
        const TriVertex c(low[size_t(j + 1)].x, low[size_t(j + 1)].y, 0.0f, ve);
        const TriVertex dd(high[size_t(j + 1)].x, high[size_t(j + 1)].y, 1.0f, ve);
        quads.push_back(RoadQuad{{a, b, c, c, dd, b}});
        const bool wrap = d > h;
        d += length;
        // The texture holds two tiles, so one tile back keeps v within 0..1.
        if (wrap && j != n - 3) d -= h;
    }
}

void TexturedSpline::MatchRoadPoints()
{
    pointSamples.clear();
    pointSampleIndices.clear();
    if (!roadPoints) return;
    const std::vector<RoadPoint>& p = *roadPoints;
    const size_t n = p.size();
    if (n == 0) return;
    size_t k = 0;
    float best = 1e9f;
    FPoint previous(0.0f, 0.0f);
    int32_t previousIndex = 0;
    const int32_t count = int32_t(samples.size());
    for (int32_t i = 0; i < count; ++i) {
        const FPoint& sample = samples[size_t(i)];
        const float d = PointDistance(sample, FPoint(p[k].x, p[k].y));
        if (d >= best) {
            pointSamples.push_back(previous);
            pointSampleIndices.push_back(previousIndex);
            if (++k == n) return;
            best = 1e9f;
        } else {
            best = d;
        }
        previous = sample;
        previousIndex = i;
    }
    if (count > 0) {
        pointSamples.push_back(samples[size_t(count - 1)]);
        pointSampleIndices.push_back(count - 1);
    }
}

void TexturedSpline::PrepareRelief(MemoryImage* height)
{
    lightTable.assign(size_t(detail::kLightSize) * detail::kLightSize, 0.0f);
    for (int32_t j = 0; j < detail::kLightSize; ++j) {
        for (int32_t i = 0; i < detail::kLightSize; ++i) {
            const float dx = float(i - 128) / 128.0f;
            const float dy = float(j - 128) / 128.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            float c = 1.5f * (1.0f - r);
            if (std::isnan(c)) c = 0.0f;
            c = std::clamp(c, 0.0f, 1.0f);
            lightTable[size_t(j) * detail::kLightSize + size_t(i)] = 255.0f * c;
        }
    }

    const int32_t w = height->GetWidth();
    const int32_t t = height->GetHeight();
    gradientWidth = std::max(w, 0);
    gradientHeight = std::max(t, 0);
    gradientMap.assign(size_t(gradientWidth) * size_t(gradientHeight), Gradient(0, 0));
    const uint32_t* pixels = height->GetPixels();
    if (!pixels) return;
    for (int32_t y = 1; y <= t - 2; ++y) {
        for (int32_t x = 1; x <= w - 2; ++x) {
            const size_t at = size_t(y) * size_t(w) + size_t(x);
            const uint32_t pixel = pixels[at];
            Gradient& g = gradientMap[at];
            if ((pixel >> 24) == 0) {
                g = Gradient(kTransparentMark, kTransparentMark);
                continue;
            }
            const int32_t blue = int32_t(pixel & 0xFF);
            const int32_t left = int32_t(pixels[at - 1] & 0xFF);
            const int32_t up = int32_t(pixels[at - size_t(w)] & 0xFF);
            g = Gradient(int16_t(blue - left), int16_t(blue - up));
        }
    }
}

SharedPtr<MemoryImage> TexturedSpline::BuildRelief(MemoryImage* height)
{
    const int32_t width = detail::TruncateToInt(textureWidth);
    // One row per pixel of road length; a road too long for any board is cut off.
    const int32_t rows = std::min(detail::TruncateToInt(double(totalLength) + 1.0), detail::kMostReliefRows);
    SharedPtr<MemoryImage> image = detail::MakeDisplayImage(width, rows, true);
    image->ForceAlphaFlags(false, true);
    image->SetBlitHint(true);
    image->DropCpuPixels();

    PrepareRelief(height);
    const int32_t wd = image->GetWidth();
    const int32_t imageHeight = image->GetHeight();
    reliefQuads.clear();
    uint32_t* pixels = (wd > 0 && imageHeight > 0) ? image->GetPixels() : nullptr;
    if (pixels) std::fill(pixels, pixels + size_t(wd) * size_t(imageHeight), 0u);

    float wrap = 0.0f;
    float previousStart = -1.0f;
    float row = 0.0f;
    float tile = 0.0f;
    float tileRow = 0.0f;
    for (const RoadQuad& quad : quads) {
        const float vs = quad.A().v;
        const float ve = quad.C().v;
        if (previousStart > vs) wrap += 0.5f;
        previousStart = vs;

        // Laid once along the whole road, without repeats.
        RoadQuad relief = quad;
        for (TriVertex& v : relief.vertices)
            v.v = (wrap + v.v) * 2.0f * textureHeight / float(imageHeight);
        reliefQuads.push_back(relief);

        const float length = 2.0f * textureHeight * (ve - vs);
        const int32_t firstRow = detail::TruncateToInt(row);
        const int32_t endRow = detail::TruncateToInt(double(row) + double(length));
        tile += length;

        FPoint across(quad.B().x - quad.A().x, quad.B().y - quad.A().y);
        across.Normalize();
        const float c = across.x, s = across.y;
        const int16_t lx = int16_t(detail::TruncateToInt(RotatePointX(FPoint(134.0f, -50.0f), c, s)));
        const int16_t ly = int16_t(detail::TruncateToInt(RotatePointX(FPoint(134.0f, -50.0f), -s, c)));

        // Rows past the image (a road longer than its own length sum) are only counted.
        const int32_t lastDrawn = std::min(endRow, imageHeight);
        for (int32_t y = firstRow; y < lastDrawn; ++y) {
            if (pixels && y >= 0 && gradientHeight > 0) {
                // Rows wrap within the height texture and use its own width; columns beyond it
                // stay transparent.
                const int32_t gradientRow = (detail::TruncateToInt(tileRow) + 1) % gradientHeight;
                uint32_t* line = pixels + size_t(y) * size_t(wd);
                for (int32_t x = 1; x <= wd - 2; ++x) {
                    if (x >= gradientWidth || gradientRow < 0) {
                        line[x] = 0;
                        continue;
                    }
                    const Gradient g = gradientMap[size_t(gradientRow) * size_t(gradientWidth) + size_t(x)];
                    if (g.first == kTransparentMark) {
                        line[x] = 0;
                        continue;
                    }
                    int16_t bx = int16_t(lx + g.first + 128);
                    int16_t by = int16_t(ly + g.second + 128);
                    if (bx < 0 || bx > 255) bx = 0;
                    if (by < 0 || by > 255) by = 0;
                    const int32_t t = int32_t(lightTable[size_t(bx) * detail::kLightSize + size_t(by)]);
                    if (t > 40)
                        line[x] = 0x00FFFFFFu | (uint32_t(t) << 24);
                    else if (t > 20)
                        line[x] = 0;
                    else
                        line[x] = uint32_t((20 - t) / 2) << 24;
                }
            }
            tileRow += 1.0f;
        }
        if (endRow > lastDrawn) tileRow += float(endRow - std::max(lastDrawn, firstRow));
        if (tileRow > textureHeight) tile -= float(detail::TruncateToInt(textureHeight));
        row += length;
        tileRow = tile;
    }
    // The pixels were written straight into the array: the memory copy is what is drawn now.
    image->MarkPixelsChanged();
    image->RescanAlpha();
    return image;
}

std::pair<int32_t, int32_t> TexturedSpline::MarkerSteps(const RoadSection& section) const
{
    const int32_t count = int32_t(quads.size());
    const int32_t end = std::min(section.lastSample - 1, count);
    const int32_t start = section.firstSample > 0 ? section.firstSample - 1 : 0;
    const int32_t last = std::max(end - 1, start);
    if (last < 0 || last >= count) return {0, -1};
    // The road's closing step can be a fraction of a pixel long; the marker then reaches back over
    // the section's steps before it until it spans at least three quarters of a sample step.
    const auto middle = [](const TriVertex& a, const TriVertex& b) {
        return FPoint((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f);
    };
    const FPoint to = middle(quads[size_t(last)].C(), quads[size_t(last)].D());
    int32_t first = last;
    while (first > start &&
           PointDistance(middle(quads[size_t(first)].A(), quads[size_t(first)].B()), to) < 0.75f * kSampleStep)
        --first;
    return {first, last};
}

RoadQuad TexturedSpline::MarkerQuad(int32_t first, int32_t last) const
{
    // Vertices 0, 1 and 5 lie on a quad's start edge, 2, 3 and 4 on its end edge.
    RoadQuad marker = quads[size_t(last)];
    for (size_t i : {size_t(0), size_t(1), size_t(5)})
        marker.vertices[i] = quads[size_t(first)].vertices[i];
    // The band's running v would show whichever step-long slice of the tile the road's length
    // reaches at the section's end, most often one beside the rope. The marker lies across the
    // tile's middle row (v = 1/4 of the two-tile texture), so the end shows the step-long slice
    // centred there, at the tile's own scale, wherever the end falls.
    const float half = textureHeight > 0.0f ? 0.5f * kSampleStep * 0.5f * inverseTextureHeight : 0.0f;
    for (size_t i : {size_t(0), size_t(1), size_t(5)})
        marker.vertices[i].v = 0.25f - half;
    for (size_t i : {size_t(2), size_t(3), size_t(4)})
        marker.vertices[i].v = 0.25f + half;
    return marker;
}

void TexturedSpline::DrawQuads(Image* texture, const std::vector<RoadQuad>& list, int32_t first, int32_t last,
                               Graphics* g)
{
    if (!texture) return;
    first = std::max(first, 0);
    last = std::min(last, int32_t(list.size()) - 1);
    for (int32_t i = first; i <= last; ++i)
        g->DrawTrianglesTex(texture, list[size_t(i)].vertices, 2);
}

void TexturedSpline::DrawSection(const RoadSection& section, Graphics* g, bool showAbsent, bool drawRelief)
{
    Image* texture = nullptr;
    switch (section.kind) {
    case RoadPointEmpty: texture = emptyTexture.Get(); break;
    case RoadPointBuilded: texture = normalTexture.Get(); break;
    case RoadPointAbsent:
        if (!showAbsent) return;
        texture = normalTexture.Get();
        break;
    default: return;
    }
    const int32_t end = std::min(section.lastSample - 1, int32_t(quads.size()));
    const int32_t start = section.firstSample > 0 ? section.firstSample - 1 : 0;
    if (section.kind == RoadPointEmpty) {
        const auto [first, last] = MarkerSteps(section);
        DrawQuads(texture, quads, start, first <= last ? first - 1 : end - 2, g);
        if (delimiterTexture && first <= last) {
            const RoadQuad marker = MarkerQuad(first, last);
            g->DrawTrianglesTex(delimiterTexture.Get(), marker.vertices, 2);
        }
        return;
    }
    DrawQuads(texture, quads, start, end - 1, g);
    g->PushState();
    g->Translate(-1, -1);
    if (drawRelief && heightTexture) DrawQuads(reliefImage.Get(), reliefQuads, start, end - 1, g);
    g->PopState();
}

} // namespace Kit
