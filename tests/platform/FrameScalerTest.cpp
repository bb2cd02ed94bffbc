// Scaling a frame with bilinear filtering: pixel centres aligned, edges clamped, and any destination
// area drawn alone gives the pixels the whole destination has.
#include "platform/ddraw/FrameScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// One channel of destination pixel i of n from a row of source values, by the rule: the pixel's
// centre maps to (i + 0.5) * sourceSize / n - 0.5 in the source (in 1/65536 pixel, rounded down),
// read between the two nearest pixels with the fraction rounded down to 1/64, clamped at the edges.
double Bilinear(const std::vector<double>& source, int i, int n)
{
    const int64_t size = int64_t(source.size());
    const int64_t at = (int64_t(2 * i + 1) * size * 65536) / (2 * int64_t(n)) - 32768;
    if (at <= 0) return source[0];
    const int64_t first = at / 65536;
    if (first >= size - 1) return source[size_t(size - 1)];
    const double t = double((at % 65536) / 1024) / 64.0;
    return source[size_t(first)] * (1 - t) + source[size_t(first + 1)] * t;
}

struct Case
{
    int sourceWidth, sourceHeight, width, height;
};

const Case kCases[] = {
    {4, 3, 5, 4},      // enlarged a quarter, as a 1024 x 768 frame on a 1280 x 960 desktop
    {7, 5, 23, 11},    // odd sizes, rows longer than the vector code's eight pixels
    {16, 9, 10, 6},    // made smaller
    {2, 2, 37, 3},     // the smallest source the pairs fit in, stretched wide
};

// A source whose channels vary differently across and down.
std::vector<uint32_t> MakeSource(int w, int h)
{
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * size_t(w) + size_t(x)] = uint32_t((x * 255) / std::max(w - 1, 1)) |
                                                         uint32_t((y * 255) / std::max(h - 1, 1)) << 8 |
                                                         uint32_t(((x * 37 + y * 91) % 256)) << 16 | 0xFF000000u;
    return pixels;
}

std::vector<uint32_t> ScaleWhole(plat::FrameScaler& scaler, const std::vector<uint32_t>& source, const Case& c)
{
    std::vector<uint32_t> out(size_t(c.width) * size_t(c.height), 0);
    scaler.Scale(reinterpret_cast<const uint8_t*>(source.data()), c.sourceWidth * 4, reinterpret_cast<uint8_t*>(out.data()),
                 c.width * 4, 0, 0, c.width, c.height);
    return out;
}

// A case's source, its scaler and the whole destination scaled from it.
struct Scaled
{
    explicit Scaled(const Case& c) : source(MakeSource(c.sourceWidth, c.sourceHeight))
    {
        scaler.Prepare(c.sourceWidth, c.sourceHeight, c.width, c.height);
        whole = ScaleWhole(scaler, source, c);
    }
    std::vector<uint32_t> source;
    plat::FrameScaler scaler;
    std::vector<uint32_t> whole;
};

// The pixel the rule gives in integers: per channel each source row's pair blended across with
// 6-bit weights (64 times the blend), the two rows' blends blended down with a rounded multiply by
// the row weight, then rounded to 8 bits.
uint32_t IntegerPixel(const std::vector<uint32_t>& source, const Case& c, int x, int y)
{
    auto tap = [](int i, int sourceSize, int size, int& first, int& weight) {
        const int64_t at = (int64_t(2 * i + 1) * sourceSize * 65536) / (2 * int64_t(size)) - 32768;
        first = at > 0 ? int(at >> 16) : 0;
        weight = at > 0 ? int((at & 0xFFFF) >> 10) : 0;
        if (first >= sourceSize - 1) first = sourceSize - 1, weight = 0;
    };
    int column = 0, columnWeight = 0, row = 0, rowWeight = 0;
    tap(x, c.sourceWidth, c.width, column, columnWeight);
    tap(y, c.sourceHeight, c.height, row, rowWeight);
    uint32_t pixel = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto across = [&](int sy) {
            const uint32_t* line = source.data() + size_t(sy) * size_t(c.sourceWidth);
            const int a = int((line[column] >> shift) & 0xFF);
            const int b = int((line[std::min(column + 1, c.sourceWidth - 1)] >> shift) & 0xFF);
            return a * (64 - columnWeight) + b * columnWeight;
        };
        const int h0 = across(row), h1 = across(rowWeight ? std::min(row + 1, c.sourceHeight - 1) : row);
        const int v = h0 + (((h1 - h0) * (rowWeight << 9) + 0x4000) >> 15);
        pixel |= uint32_t((v + 32) >> 6) << shift;
    }
    return pixel;
}

// Widths where the rows are long enough for the vector code's groups of eight columns read from
// eight source pixels, and one close to the source's own width, where a group reads nine.
const Case kWideCases[] = {
    {1024, 2, 1280, 3}, // the 1024 x 768 frame on a 1280 x 960 desktop
    {40, 3, 50, 4},     // enlarged a quarter
    {13, 2, 14, 2},     // barely enlarged: groups of eight read nine source pixels
    {9, 2, 40, 3},      // enlarged over four times, a group at the row's right end
    {33, 2, 20, 2},     // made smaller
};

TEST(FrameScaler, EveryAreaGivesTheIntegerBlendOfTheRule)
{
    std::vector<Case> cases(std::begin(kCases), std::end(kCases));
    cases.insert(cases.end(), std::begin(kWideCases), std::end(kWideCases));
    for (const Case& c : cases) {
        Scaled scaled(c);
        std::vector<uint32_t> expected(scaled.whole.size());
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                expected[size_t(y) * size_t(c.width) + size_t(x)] = IntegerPixel(scaled.source, c, x, y);
        ASSERT_EQ(scaled.whole, expected) << c.sourceWidth << " -> " << c.width;
        // Areas from every column to the right edge and to a few columns short of it.
        for (int x0 = 0; x0 < c.width; ++x0)
            for (int x1 : {c.width, c.width - 5, x0 + 11}) {
                if (x1 <= x0 || x1 > c.width) continue;
                std::vector<uint32_t> part(scaled.whole.size(), 0x12345678u);
                scaled.scaler.Scale(reinterpret_cast<const uint8_t*>(scaled.source.data()), c.sourceWidth * 4,
                                    reinterpret_cast<uint8_t*>(part.data()), c.width * 4, x0, 0, x1, 1);
                for (int x = x0; x < x1; ++x)
                    ASSERT_EQ(part[size_t(x)], expected[size_t(x)])
                        << c.sourceWidth << " -> " << c.width << ", area " << x0 << "-" << x1 << ", column " << x;
            }
    }
}

TEST(FrameScaler, PixelsFollowTheBilinearRule)
{
    for (const Case& c : kCases) {
        Scaled scaled(c);
        const std::vector<uint32_t>& source = scaled.source;
        const std::vector<uint32_t>& out = scaled.whole;
        int worst = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    // Across each source row, then down the results.
                    std::vector<double> column;
                    for (int sy = 0; sy < c.sourceHeight; ++sy) {
                        std::vector<double> row;
                        for (int sx = 0; sx < c.sourceWidth; ++sx)
                            row.push_back(
                                double((source[size_t(sy) * size_t(c.sourceWidth) + size_t(sx)] >> shift) & 0xFF));
                        column.push_back(Bilinear(row, x, c.width));
                    }
                    const double expected = Bilinear(column, y, c.height);
                    const int got = int((out[size_t(y) * size_t(c.width) + size_t(x)] >> shift) & 0xFF);
                    worst = std::max(worst, int(std::ceil(std::abs(got - expected))));
                }
        }
        // Two roundings: within one level of the blend.
        EXPECT_LE(worst, 1) << c.sourceWidth << "x" << c.sourceHeight << " -> " << c.width << "x" << c.height;
    }
}

TEST(FrameScaler, AreasDrawnAloneMatchTheWholeAndStayInside)
{
    for (const Case& c : kCases) {
        Scaled scaled(c);
        // Every destination area, drawn alone into a cleared picture, gives the whole's pixels inside
        // it and touches nothing outside it.
        for (int y0 = 0; y0 < c.height; y0 += 2)
            for (int x0 = 0; x0 < c.width; x0 += 3) {
                const int x1 = std::min(x0 + 9, c.width), y1 = std::min(y0 + 2, c.height);
                std::vector<uint32_t> part(scaled.whole.size(), 0x12345678u);
                scaled.scaler.Scale(reinterpret_cast<const uint8_t*>(scaled.source.data()), c.sourceWidth * 4,
                             reinterpret_cast<uint8_t*>(part.data()), c.width * 4, x0, y0, x1, y1);
                for (int y = 0; y < c.height; ++y)
                    for (int x = 0; x < c.width; ++x) {
                        const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                        const size_t i = size_t(y) * size_t(c.width) + size_t(x);
                        ASSERT_EQ(part[i], in ? scaled.whole[i] : 0x12345678u) << x << "," << y;
                    }
            }
    }
}

TEST(FrameScaler, AChangedSourcePixelChangesOnlyItsDestinationArea)
{
    for (const Case& c : kCases) {
        Scaled scaled(c);
        for (int sy = 0; sy < c.sourceHeight; ++sy)
            for (int sx = 0; sx < c.sourceWidth; ++sx) {
                std::vector<uint32_t> changed = scaled.source;
                changed[size_t(sy) * size_t(c.sourceWidth) + size_t(sx)] ^= 0x00FFFFFFu;
                const std::vector<uint32_t> after = ScaleWhole(scaled.scaler, changed, c);
                int dx = 0, dy = 0, dw = 0, dh = 0;
                scaled.scaler.DestinationOf(sx, sy, sx + 1, sy + 1, dx, dy, dw, dh);
                for (int y = 0; y < c.height; ++y)
                    for (int x = 0; x < c.width; ++x) {
                        const size_t i = size_t(y) * size_t(c.width) + size_t(x);
                        const bool inside = x >= dx && x < dx + dw && y >= dy && y < dy + dh;
                        ASSERT_TRUE(after[i] == scaled.whole[i] || inside)
                            << "source " << sx << "," << sy << " changed " << x << "," << y;
                    }
            }
    }
}

} // namespace
