// The entry of the software triangle rasteriser.
#include "duzeze/appframework/graphics/TriangleRaster.h"

#include "duzeze/appframework/graphics/MemoryImage.h"

#include <cmath>

namespace Kit {

namespace detail {
namespace {

// Truncation toward zero into 32 bits; a value out of range gives 0x80000000, as the processor's own
// conversion does, rather than undefined behaviour.
int32_t TruncToFixed(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool Finite(const TriangleVertex& v, bool textured)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && (!textured || (std::isfinite(v.u) && std::isfinite(v.v)));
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
        if (n < 3) continue;

        FixedTriangleVertex fixed[kClipListSize];
        for (int k = 0; k < n; ++k) {
            const TriangleVertex& p = *polygon[k];
            FixedTriangleVertex& f = fixed[k];
            f.x = detail::TruncToFixed(static_cast<double>(p.x) * 65536.0);
            f.y = detail::TruncToFixed(static_cast<double>(p.y) * 65536.0);
            if (textured) {
                f.u = detail::TruncToFixed(static_cast<double>(texture->width) * p.u * 65536.0);
                f.v = detail::TruncToFixed(static_cast<double>(texture->height) * p.v * 65536.0);
            }
            if (vertexColors) {
                const uint32_t c = p.color;
                f.alpha = static_cast<int32_t>((c >> 8) & 0xFF0000u);
                f.red = static_cast<int32_t>(c & 0xFF0000u);
                f.green = static_cast<int32_t>((c << 8) & 0xFF0000u);
                f.blue = static_cast<int32_t>((c << 16) & 0xFF0000u);
            }
        }

        // A fan from vertex 0; records 1 and 2 are refilled for each further triangle.
        FixedTriangleVertex records[3] = {fixed[0], fixed[1], fixed[2]};
        DispatchTriangleFill(textured, textureAlpha, vertexColors, colorNotWhite, records, pixels, pitch,
                             &info, &color, tag, linear, additive);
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
    if (texture) {
        texture->RescanAlpha();
        tex.pixels = texture->GetPixels();
        tex.width = texture->mWidth;
        tex.height = tex.pixels ? texture->mHeight : 0;
        tex.hasTransparency = texture->mHasTrans;
        tex.hasAlpha = texture->mHasAlpha;
    }
    DrawTriangleStrip(vertices, count, texture ? &tex : nullptr, fill, clip.mX, clip.mY, clip.mWidth, clip.mHeight,
                      pixels, pitch, tag, linear, vertexColors, mode == DRAWMODE_ADDITIVE);
}

} // namespace Kit
