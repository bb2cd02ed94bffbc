/*
 * Draws a round indicator from centred cels and, for two of the kinds, an arc that shows the
 * progress. Draw turns the progress into a number of wedges, and DrawArc builds one textured
 * triangle for each around the centre of the image. Kinds outside 1 to 5 draw nothing.
 */
#include "game/interface/RoundBar.h"

#include "duzeze/appframework/core/TriVertex.h"
#include "duzeze/appframework/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Kit {

void RoundBar::Draw(Graphics& g, int32_t x, int32_t y)
{
    // Truncated, so a wedge appears only once it is complete: 0.5 gives 32, while 0.01 gives 0 and
    // no arc.
    const int32_t wedges = int32_t(progress * 64.0f);
    switch (kind) {
    case 1:
        DrawCentredCel(g, firstImage, firstCel, x, y);
        break;
    case 2:
        DrawCentredCel(g, secondImage, secondCel, x, y);
        break;
    case 3:
        DrawCentredCel(g, secondImage, secondCel, x, y);
        DrawArc(g, arcImage, float(x), float(y), wedges);
        break;
    case 4:
        DrawCentredCel(g, firstImage, firstCel, x, y);
        DrawArc(g, arcImage, float(x), float(y), wedges);
        break;
    case 5:
        DrawCentredCel(g, secondImage, secondCel, x, y);
        DrawCentredCel(g, thirdImage, thirdCel, x, y);
        break;
    default:
        break;
    }
}

void RoundBar::DrawCentredCel(Graphics& g, Image* image, int32_t cel, int32_t x, int32_t y)
{
    if (!image) return;
    g.DrawImageCel(image, x - (image->GetCelWidth() >> 1), y - (image->GetCelHeight() >> 1), cel);
}

void RoundBar::DrawArc(Graphics& g, Image* image, float x, float y, int32_t wedges)
{
    if (!image || wedges < 1) return;
    wedges = std::min(wedges, 64);
    const float w = float(image->GetWidth());
    const float h = float(image->GetHeight());
    const float cx = x - 0.5f;
    const float cy = y - 0.5f;
    // The first edge points straight up, in units of the image size from its centre.
    float du = 0.0f;
    float dv = -0.5f;
    std::vector<TriVertex> vertices;
    vertices.reserve(size_t(wedges) * 3);
    for (int32_t i = 1; i <= wedges; ++i) {
        // Each step is 1/64 of a full turn, starting from a quarter turn. Wedge 16 ends at pi,
        // where nu is 0.5 and nv 0, which is 3 o'clock.
        const double angle = double(i) * 0.0981747732 + 1.5707963267948966;
        const float nu = float(-std::cos(angle) * 0.5);
        const float nv = float(-std::sin(angle) * 0.5);
        vertices.emplace_back(cx, cy, 0.5f, 0.5f);
        // The same offsets serve position and texture, so the arc uncovers the image without
        // distorting it.
        vertices.emplace_back(cx + du * w, cy + dv * h, 0.5f + du, 0.5f + dv);
        vertices.emplace_back(cx + nu * w, cy + nv * h, 0.5f + nu, 0.5f + nv);
        // The next wedge starts on this edge, leaving no gap.
        du = nu;
        dv = nv;
    }
    // The count is in triangles, not vertices.
    g.DrawTrianglesTex(image, vertices.data(), wedges);
}

} // namespace Kit
