// The drawing commands on the framework's memory image and drawing context.
#include "ArtPainter.h"

#include "PixelFont.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace imagegen {
namespace {

// Turns a picture's list of script commands into a finished pixel image. The painter makes a blank
// memory image of the picture's size and runs the commands through one dispatcher in list order,
// so later commands cover earlier ones. Gradients, discs, rings and diamonds are built from
// one-pixel strips, with integer helpers for colour steps and square roots. A walking figure is
// broken into small commands that go back through the same dispatcher, each setting its own colour
// on the shared drawing context. The finished pixels are then copied into the image handed to the
// caller.
Kit::Color ToColor(uint32_t argb)
{
    return Kit::Color(int32_t((argb >> 16) & 0xFF), int32_t((argb >> 8) & 0xFF), int32_t(argb & 0xFF),
                      int32_t(argb >> 24));
}

// a + (b - a) * i / (n - 1) for every channel; n of 1 gives a.
uint32_t Mix(uint32_t a, uint32_t b, int32_t i, int32_t n)
{
    if (n <= 1) return a;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t ca = int32_t((a >> shift) & 0xFF);
        const int32_t cb = int32_t((b >> shift) & 0xFF);
        // The difference is signed, so a channel can fall as well as rise, and division truncates
        // toward zero: from 200 to 100 with n 4, step 1 gives 200 - 33 = 167. The last step, i = n
        // - 1, lands exactly on b.
        out |= uint32_t(ca + (cb - ca) * i / (n - 1)) << shift;
    }
    return out;
}

// The largest w with w * w <= v.
int32_t ISqrt(int64_t v)
{
    if (v <= 0) return 0;
    int64_t w = 0;
    // Counts up from zero, so the cost grows with the root; the arguments here are squares of
    // pixel radii. An input of 24 stops at 4, because 5 * 5 exceeds it.
    while ((w + 1) * (w + 1) <= v)
        ++w;
    return int32_t(w);
}

// Both ends are inclusive: x0 3 and x1 5 fill three pixels. A reversed pair draws nothing.
void Span(Kit::Graphics& g, int32_t x0, int32_t x1, int32_t y)
{
    if (x1 >= x0) g.FillRect(x0, y, x1 - x0 + 1, 1);
}

void DrawLabel(Kit::Graphics& g, const Command& c, int32_t imageWidth)
{
    const int32_t scale = std::max(1, c.numbers[2]);
    const int32_t advance = (kGlyphWidth + 1) * scale;
    // Each glyph advances by its width plus one blank column; the blank after the last glyph is
    // taken off so that centring isn't shifted to the left.
    const int32_t width = int32_t(c.text.size()) * advance - scale;
    // A negative x centres the text across the picture.
    int32_t x = c.numbers[0] < 0 ? (imageWidth - width) / 2 : c.numbers[0];
    const int32_t y = c.numbers[1];
    for (char ch : c.text) {
        // A character without a glyph draws nothing but still advances, leaving a gap of one cell.
        // In a glyph row, bit 0x10 is the leftmost column.
        if (const uint8_t* rows = FindGlyph(ch)) {
            for (int row = 0; row < kGlyphHeight; ++row)
                for (int col = 0; col < kGlyphWidth; ++col)
                    if (rows[row] & (0x10 >> col)) g.FillRect(x + col * scale, y + row * scale, scale, scale);
        }
        x += advance;
    }
}

// One primitive of a figure: a command built in place and drawn like a line of the script.
void Shape(Kit::Graphics& g, const Picture& picture, const char* op, std::vector<int32_t> numbers,
           uint32_t colour);

// A walking figure in every cel of a strip: columns are the frames, rows the directions (0 down,
// 2 right, 4 up, 6 left, the odd rows between). The limbs swing with the frame; extra 1 adds a
// bag on the back, 2 a tool in the hand, 3 a boat under the figure, 4 a balloon above it.
void DrawFigures(Kit::Graphics& g, const Command& c, const Picture& picture)
{
    const int32_t columns = std::max(1, c.numbers[0]);
    const int32_t rows = std::max(1, c.numbers[1]);
    const int32_t extra = c.numbers[2];
    // Integer division: pixels left over at the right or bottom edge belong to no cel.
    const int32_t cw = picture.width / columns, ch = picture.height / rows;
    const uint32_t body = c.colours[0];
    const uint32_t skin = 0xFFF0C8A0u, dark = 0xFF3A2A1Eu, bag = 0xFF9A7040u, steel = 0xFFB8B8C0u;
    // Sideways facing per direction: -1 left, 0 straight, 1 right; up rows show no face.
    static const int32_t kSide[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t col = 0; col < columns; ++col) {
            const int32_t x0 = col * cw, y0 = row * ch;
            const int32_t cx = x0 + cw / 2;
            const int32_t side = kSide[row % 8];
            const bool back = (row % 8) >= 3 && (row % 8) <= 5;
            // A swing of -3..3 pixels through the frames.
            static const int32_t kSwing[8] = {0, 2, 3, 2, 0, -2, -3, -2};
            // Spreads one full swing cycle over however many columns there are: with 4 columns the
            // indices are 0, 2, 4 and 6, giving swings 0, 3, 0 and -3.
            const int32_t swing = kSwing[(col * 8 / columns) % 8];
            const int32_t headR = std::max(2, cw / 7);
            const int32_t headY = y0 + ch / 4 + headR / 2;
            const int32_t bodyTop = headY + headR, bodyBottom = y0 + ch * 3 / 4;
            const int32_t bodyW = std::max(4, cw / 3);
            if (extra == 4) {
                Shape(g, picture, "circle", {cx, y0 + ch / 4, std::max(4, cw / 3)}, 0xFFD84838u);
                Shape(g, picture, "line", {cx - cw / 5, y0 + ch / 4, cx - bodyW / 2, bodyTop, 1}, dark);
                Shape(g, picture, "line", {cx + cw / 5, y0 + ch / 4, cx + bodyW / 2, bodyTop, 1}, dark);
            }
            // Drawn before the body, so the body covers part of the bag, which is shifted to the
            // side opposite the facing. Rows seen from behind draw it after the head instead, on
            // top of the back.
            if (extra == 1 && !back)
                Shape(g, picture, "circle", {cx - side * bodyW / 2, bodyTop + 4, std::max(3, cw / 6)}, bag);
            // Legs, then the body, the arms and the head.
            const int32_t legY = y0 + ch - 3;
            // The two feet get opposite swings, so the legs cross at 3 and spread at -3.
            Shape(g, picture, "line", {cx - 2, bodyBottom, cx - 2 + swing, legY, 2}, dark);
            Shape(g, picture, "line", {cx + 2, bodyBottom, cx + 2 - swing, legY, 2}, dark);
            Shape(g, picture, "rect", {cx - bodyW / 2, bodyTop, bodyW, bodyBottom - bodyTop}, body);
            Shape(g, picture, "line",
                  {cx - bodyW / 2, bodyTop + 2, cx - bodyW / 2 - 2 - swing, bodyTop + 8, 2}, skin);
            Shape(g, picture, "line",
                  {cx + bodyW / 2, bodyTop + 2, cx + bodyW / 2 + 2 + swing, bodyTop + 8, 2}, skin);
            Shape(g, picture, "circle", {cx, headY, headR}, skin);
            if (!back) Shape(g, picture, "rect", {cx + side * headR / 2 - 1, headY - 1, 2, 2}, dark);
            if (extra == 1 && back) Shape(g, picture, "circle", {cx, bodyTop + 4, std::max(3, cw / 6)}, bag);
            if (extra == 2) {
                // The same point as the end of the right arm above, so the tool follows the hand;
                // change both together.
                const int32_t hx = cx + bodyW / 2 + 2 + swing, hy = bodyTop + 8;
                Shape(g, picture, "line", {hx, hy, hx + 4 - swing, hy - 8 + swing, 2}, steel);
            }
            if (extra == 3) {
                Shape(g, picture, "rect", {x0 + 2, bodyBottom - 2, cw - 4, 6}, 0xFF7A4A22u);
                Shape(g, picture, "rect", {x0 + 4, bodyBottom + 4, cw - 8, 3}, 0xFF5A3A18u);
            }
        }
}

// The numbers and colours are read by position without a length check, so a command must arrive
// with all those its op uses, and at least one colour whatever the op. An unknown op draws
// nothing.
void DrawCommand(Kit::Graphics& g, const Command& c, const Picture& picture)
{
    const std::vector<int32_t>& n = c.numbers;
    g.SetColor(ToColor(c.colours[0]));
    if (c.op == "fill") {
        g.FillRect(0, 0, picture.width, picture.height);
    } else if (c.op == "vgradient") {
        for (int32_t i = 0; i < n[3]; ++i) {
            g.SetColor(ToColor(Mix(c.colours[0], c.colours[1], i, n[3])));
            g.FillRect(n[0], n[1] + i, n[2], 1);
        }
    } else if (c.op == "hgradient") {
        for (int32_t i = 0; i < n[2]; ++i) {
            g.SetColor(ToColor(Mix(c.colours[0], c.colours[1], i, n[2])));
            g.FillRect(n[0] + i, n[1], 1, n[3]);
        }
    } else if (c.op == "rect") {
        g.FillRect(n[0], n[1], n[2], n[3]);
    } else if (c.op == "outline") {
        const int32_t t = std::max(1, n[4]);
        g.FillRect(n[0], n[1], n[2], t);
        g.FillRect(n[0], n[1] + n[3] - t, n[2], t);
        // The side bars run only between the top and bottom bars, so corners aren't filled twice:
        // height 10 with thickness 2 leaves sides 6 high.
        g.FillRect(n[0], n[1] + t, t, n[3] - 2 * t);
        g.FillRect(n[0] + n[2] - t, n[1] + t, t, n[3] - 2 * t);
    } else if (c.op == "circle") {
        const int32_t r = n[2];
        for (int32_t dy = -r; dy <= r; ++dy) {
            // Half the width of this row: radius 5 at dy 3 gives the root of 16, so 4, and a span
            // of 9 pixels.
            const int32_t w = ISqrt(int64_t(r) * r - int64_t(dy) * dy);
            Span(g, n[0] - w, n[0] + w, n[1] + dy);
        }
    } else if (c.op == "ring") {
        const int32_t r = n[2];
        const int32_t inner = r - std::max(1, n[3]);
        for (int32_t dy = -r; dy <= r; ++dy) {
            const int32_t wo = ISqrt(int64_t(r) * r - int64_t(dy) * dy);
            // Rows beyond the inner radius have no hole. A thickness above the radius makes inner
            // negative, so every row takes this path and the ring becomes a solid disc.
            if (std::abs(dy) > inner) {
                Span(g, n[0] - wo, n[0] + wo, n[1] + dy);
                continue;
            }
            const int32_t wi = ISqrt(int64_t(inner) * inner - int64_t(dy) * dy);
            Span(g, n[0] - wo, n[0] - wi - 1, n[1] + dy);
            Span(g, n[0] + wi + 1, n[0] + wo, n[1] + dy);
        }
    } else if (c.op == "diamond") {
        // Centre x, y; half width, half height.
        for (int32_t dy = -n[3]; dy <= n[3]; ++dy) {
            // The width shrinks linearly from the middle row: half width 6 and half height 3 give
            // 4 at dy 1. A zero half height would divide by zero, so it becomes a single
            // full-width row.
            const int32_t w = n[3] == 0 ? n[2] : n[2] * (n[3] - std::abs(dy)) / n[3];
            Span(g, n[0] - w, n[0] + w, n[1] + dy);
        }
    } else if (c.op == "line") {
        // Squares of the thickness along the line's steps.
        const int32_t t = std::max(1, n[4]);
        int32_t x = n[0], y = n[1];
        const int32_t dx = std::abs(n[2] - x), sx = x < n[2] ? 1 : -1;
        const int32_t dy = -std::abs(n[3] - y), sy = y < n[3] ? 1 : -1;
        // Bresenham's error term, with dy kept negative. Both tests below use the e2 taken before
        // either step, so one pass can move diagonally: (0,0) to (4,2) visits (1,1), (2,1) and
        // (3,2).
        int32_t err = dx + dy;
        for (;;) {
            g.FillRect(x - t / 2, y - t / 2, t, t);
            if (x == n[2] && y == n[3]) break;
            const int32_t e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    } else if (c.op == "label") {
        DrawLabel(g, c, picture.width);
    } else if (c.op == "figure") {
        DrawFigures(g, c, picture);
    }
}

// Figures pass only circle, line and rect here, so the call back into the dispatcher goes no
// deeper than one level.
void Shape(Kit::Graphics& g, const Picture& picture, const char* op, std::vector<int32_t> numbers,
           uint32_t colour)
{
    Command c;
    c.op = op;
    c.numbers = std::move(numbers);
    c.colours.push_back(colour);
    DrawCommand(g, c, picture);
}

} // namespace

ImageLib::ImagePtr Paint(const Picture& picture)
{
    Kit::MemoryImage image;
    image.CreateBlank(picture.width, picture.height);
    {
        Kit::Graphics g(&image);
        for (const Command& c : picture.commands)
            DrawCommand(g, c, picture);
    }
    auto out = std::make_unique<ImageLib::Image>(picture.width, picture.height);
    const uint32_t* bits = image.GetPixels();
    // The length comes from the destination, so both images must have the same dimensions. The
    // copy is needed because the memory image is local and ends with this function.
    std::copy(bits, bits + out->mBits.size(), out->mBits.begin());
    return out;
}

} // namespace imagegen
