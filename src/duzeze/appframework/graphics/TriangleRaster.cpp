// The entry of the software triangle rasteriser.
#include "duzeze/appframework/graphics/TriangleRaster.h"

#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"
#include "duzeze/appframework/raster/AdditiveTexturedRows.h"

#include <cmath>

namespace Kit {

namespace detail {
namespace {

// Truncation toward zero into 32 bits; a value out of range gives 0x80000000, as the processor's own
// conversion does, rather than undefined behaviour.
inline int32_t TruncToFixed(double value)
{
    // Written as a negated range test so that NaN fails it too. The lower bound is -2147483649,
    // exclusive, because a value such as -2147483648.5 still truncates to a valid int32_t.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool Finite(const TriangleVertex& v, bool textured)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && (!textured || (std::isfinite(v.u) && std::isfinite(v.v)));
}

// The record a fill routine receives for a vertex.
FixedTriangleVertex ToFixed(const TriangleVertex& p, const TriangleTexture* texture, bool vertexColors)
{
    // Coordinates become 16.16 fixed point: x = 10.5 gives 688128. The product is formed in
    // double, so the float's precision is kept until the truncation.
    FixedTriangleVertex f;
    f.x = TruncToFixed(static_cast<double>(p.x) * 65536.0);
    f.y = TruncToFixed(static_cast<double>(p.y) * 65536.0);
    if (texture) {
        // Texture coordinates are fractions of the texture's size, stored in texels: u = 0.5 on a
        // width of 64 is texel 32, or 2097152 in 16.16.
        f.u = TruncToFixed(static_cast<double>(texture->width) * p.u * 65536.0);
        f.v = TruncToFixed(static_cast<double>(texture->height) * p.v * 65536.0);
    }
    // Each channel is moved to bits 16-23, its whole part in 16.16. For 0x80FF4020 alpha becomes
    // 0x800000, red 0xFF0000, green 0x400000 and blue 0x200000.
    if (vertexColors) {
        const uint32_t c = p.color;
        f.alpha = static_cast<int32_t>((c >> 8) & 0xFF0000u);
        f.red = static_cast<int32_t>(c & 0xFF0000u);
        f.green = static_cast<int32_t>((c << 8) & 0xFF0000u);
        f.blue = static_cast<int32_t>((c << 16) & 0xFF0000u);
    }
    return f;
}

// The rescan has to come before the flags are read, or they could describe older pixels. Without
// pixels the height is set to 0, which also makes the texel count 0.
TriangleTexture TextureOf(MemoryImage& texture)
{
    texture.RescanAlpha();
    TriangleTexture tex;
    tex.pixels = texture.GetPixels();
    tex.width = texture.mWidth;
    tex.height = tex.pixels ? texture.mHeight : 0;
    tex.hasTransparency = texture.mHasTrans;
    tex.hasAlpha = texture.mHasAlpha;
    return tex;
}

} // namespace
} // namespace detail

void DrawTriangleStrip(const TriangleVertex* vertices, int count, const TriangleTexture* texture,
                       const TriangleFillColor& color, int clipX, int clipY, int clipWidth, int clipHeight,
                       void* pixels, uint32_t pitch, int32_t tag, bool linear, bool vertexColors,
                       bool additive)
{
    const float left = static_cast<float>(clipX);
    const float top = static_cast<float>(clipY);
    // The limits are the last coordinates still inside, so a clip at x = 10 with width 100 runs
    // from 10 to 109.
    const float right = static_cast<float>(clipX + clipWidth - 1);
    const float bottom = static_cast<float>(clipY + clipHeight - 1);

    const bool textured = texture != nullptr;
    const bool textureAlpha = textured && (texture->hasTransparency || texture->hasAlpha || linear);
    const bool colorNotWhite = color.alpha != 255 || color.red != 255 || color.green != 255 || color.blue != 255;

    TriangleTextureInfo info;
    if (textured) {
        info.pixels = texture->pixels;
        info.width = texture->width;
        info.pixelCount = texture->width * texture->height;
    }

    bool odd = false;
    // Five vertices give three triangles, fewer than three give none. The parity flips in the loop
    // header, so a triangle skipped by continue still counts and the following ones keep their
    // vertex order.
    for (int i = 0; i + 3 <= count; ++i, odd = !odd) {
        const TriangleVertex* v = vertices + i;
        if (!detail::Finite(v[0], textured) || !detail::Finite(v[1], textured) || !detail::Finite(v[2], textured))
            continue;
        // The clips read the vertices and never write them.
        TriangleVertex* const triangle[3] = {const_cast<TriangleVertex*>(&v[0]),
                                             const_cast<TriangleVertex*>(odd ? &v[2] : &v[1]),
                                             const_cast<TriangleVertex*>(odd ? &v[1] : &v[2])};
        TriangleVertex* polygon[kClipListSize];
        const int n = ClipTriangleToRect(polygon, triangle, left, right, top, bottom);
        // Fewer than three corners enclose no area, so there is nothing to fill.
        if (n < 3) continue;

        FixedTriangleVertex fixed[kClipListSize];
        // Every corner is converted once, before the fan is drawn, since neighbouring fan
        // triangles share corners.
        for (int k = 0; k < n; ++k) fixed[k] = detail::ToFixed(*polygon[k], texture, vertexColors);

        // A fan from vertex 0; records 1 and 2 are refilled for each further triangle.
        FixedTriangleVertex records[3] = {fixed[0], fixed[1], fixed[2]};
        DispatchTriangleFill(textured, textureAlpha, vertexColors, colorNotWhite, records, pixels, pitch,
                             &info, &color, tag, linear, additive);
        // A polygon of n corners takes n - 2 triangles. With n = 5 the call above draws corners 0,
        // 1, 2 and this loop draws 0, 2, 3 and 0, 3, 4; with n = 3 it doesn't run.
        for (int k = 2; k <= n - 2; ++k) {
            records[1] = fixed[k];
            records[2] = fixed[k + 1];
            DispatchTriangleFill(textured, textureAlpha, vertexColors, colorNotWhite, records, pixels, pitch,
                                 &info, &color, tag, linear, additive);
        }
    }
}

void DrawClippedTriangles(const TriangleVertex* vertices, int count, MemoryImage* texture, const Color& color,
                          DrawMode mode, const Rect& clip, void* pixels, uint32_t pitch, PixelFormatTag tag,
                          bool linear, bool vertexColors)
{
    const TriangleFillColor fill{color.mAlpha, color.mRed, color.mGreen, color.mBlue};
    TriangleTexture tex;
    // The texture is described once for the whole strip, and a null pointer passed below selects
    // the untextured fill.
    if (texture) tex = detail::TextureOf(*texture);
    DrawTriangleStrip(vertices, count, texture ? &tex : nullptr, fill, clip.mX, clip.mY, clip.mWidth, clip.mHeight,
                      pixels, pitch, tag, linear, vertexColors, mode == DRAWMODE_ADDITIVE);
}

// All tests come before the first write to the destination, so a false result leaves the pixels
// free for the caller to draw the triangles another way.
bool DrawClippedTrianglePair(const TriangleVertex* vertices, MemoryImage* texture, const Color& color, DrawMode mode,
                             const Rect& clip, void* pixels, uint32_t pitch, PixelFormatTag tag, bool linear)
{
    if (mode != DRAWMODE_ADDITIVE || linear || !texture || TriangleFillLayoutCode(tag) > 1) return false;
    const int32_t channels[4] = {color.mAlpha, color.mRed, color.mGreen, color.mBlue};
    // The factors below cast these channels to unsigned, where a negative one would turn into a
    // huge number. Within 0-255 no product of two channels exceeds 65025.
    for (int32_t channel : channels)
        if (channel < 0 || channel > 255) return false;
    // Inside the clip (so the clip keeps every vertex as it is), and of one colour.
    const float left = static_cast<float>(clip.mX), top = static_cast<float>(clip.mY);
    const float right = static_cast<float>(clip.mX + clip.mWidth - 1);
    const float bottom = static_cast<float>(clip.mY + clip.mHeight - 1);
    for (int i = 0; i < 6; ++i) {
        const TriangleVertex& v = vertices[i];
        // The position test is negated so that NaN fails it, and infinities fail against the
        // finite limits. Texture coordinates have no limits here and need their own finite test.
        if (!(v.x >= left && v.x <= right && v.y >= top && v.y <= bottom) || !std::isfinite(v.u) ||
            !std::isfinite(v.v) || v.color != vertices[0].color)
            return false;
    }
    const TriangleTexture tex = detail::TextureOf(*texture);
    if (!tex.pixels || tex.width <= 0 || tex.height <= 0) return false;

    // A shared vertex colour of 0 means that the vertices carry no colour, and the draw colour is
    // used alone.
    const bool vertexColors = vertices[0].color != 0;
    const bool colorNotWhite = color.mAlpha != 255 || color.mRed != 255 || color.mGreen != 255 || color.mBlue != 255;
    // Linear sampling, which also asks for texture alpha in DrawTriangleStrip, was turned away
    // above, so the two flags decide.
    const bool textureAlpha = tex.hasTransparency || tex.hasAlpha;
    // Only where the table has the member that would draw the triangles.
    if (!TriangleFillTable[kFillAdditive + TriangleFillLayoutCode(tag) * 32 + kFillTextured +
                           (textureAlpha ? kFillTextureAlpha : 0) + (vertexColors ? kFillVertexColors : 0) +
                           (colorNotWhite ? kFillColored : 0)])
        return false;
    plat::raster::ScanVertex corners[6];
    const double texWidth = static_cast<double>(tex.width), texHeight = static_cast<double>(tex.height);
    for (int i = 0; i < 6; ++i) {
        // As ToFixed converts them.
        const TriangleVertex& v = vertices[i];
        corners[i].x = detail::TruncToFixed(static_cast<double>(v.x) * 65536.0);
        corners[i].y = detail::TruncToFixed(static_cast<double>(v.y) * 65536.0);
        corners[i].q[0] = detail::TruncToFixed(texWidth * v.u * 65536.0);
        corners[i].q[1] = detail::TruncToFixed(texHeight * v.v * 65536.0);
    }

    TriangleTextureInfo info;
    info.pixels = tex.pixels;
    info.width = tex.width;
    info.pixelCount = tex.width * tex.height;
    AdditiveTexturedSetup setup;
    setup.pixels = static_cast<uint8_t*>(pixels);
    setup.pitch = pitch;
    // The setup keeps only a pointer, so info must live until the last batch has been added.
    setup.texture = &info;
    setup.textureAlpha = textureAlpha;
    setup.opaqueTop = TriangleFillLayoutCode(tag) == 1;
    // Each factor as the fill routines form it: the vertex colour's channel, scaled by the draw colour's
    // (>> 8) when that is not white; the draw colour's alone without vertex colours.
    const uint32_t c = vertices[0].color;
    // A vertex channel of 128 with a draw channel of 200 gives 25600 >> 8 = 100. White has its own
    // case because scaling by 255 isn't neutral: 255 * 255 >> 8 is 254.
    auto factor = [&](uint32_t vertex, int32_t drawn) {
        if (vertexColors && colorNotWhite) return (vertex * static_cast<uint32_t>(drawn)) >> 8;
        if (vertexColors) return vertex;
        return colorNotWhite ? static_cast<uint32_t>(drawn) : 255u;
    };
    const uint32_t k = factor(c >> 24, color.mAlpha);
    // Alpha is multiplied into each colour factor up front, so a red of 100 at alpha 255 is held
    // as 25500, without shifting back down.
    setup.factorRed = factor((c >> 16) & 0xFFu, color.mRed) * k;
    setup.factorGreen = factor((c >> 8) & 0xFFu, color.mGreen) * k;
    setup.factorBlue = factor(c & 0xFFu, color.mBlue) * k;

    const AddTexturedRunsFn add = detail::GetVectorLevel() >= 2 ? &AddTexturedRunsAvx2 : &AddTexturedRunsScalar;
    // Rows are gathered and handed over in batches of up to 32, so 70 rows make two full batches
    // and a last one of 6.
    constexpr int32_t kRuns = 32;
    detail::PairScanRow<2> runs[kRuns];
    int32_t held = 0;
    // The first callback stores the steps in setup, which every batch passes to add; the second
    // collects the rows. Corners 0-2 form one triangle and 3-5 the other.
    detail::ScanTrianglePair<2>(
        &corners[0], &corners[3], [&](const detail::PairScanSteps<2>& steps) { setup.steps = steps; },
        [&](const detail::PairScanRow<2>& run) {
            runs[held++] = run;
            if (held == kRuns) {
                add(setup, runs, held);
                held = 0;
            }
        });
    // Draws the remainder of up to 31 rows, which would otherwise be lost.
    if (held > 0) add(setup, runs, held);
    // True means the pair has been dealt with, even if the scan yielded no row.
    return true;
}

} // namespace Kit
