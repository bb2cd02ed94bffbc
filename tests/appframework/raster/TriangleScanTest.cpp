// Scan conversion and texel fetch of the triangle fill routines.
#include "duzeze/appframework/raster/TriangleScan.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

using namespace Kit;
using namespace Kit::detail;

namespace {

constexpr int32_t Fx(double v)
{
    return static_cast<int32_t>(v * 65536.0);
}

ScanVertex V(double x, double y, double u = 0, double v = 0)
{
    ScanVertex s;
    s.x = Fx(x);
    s.y = Fx(y);
    s.q[0] = Fx(u);
    s.q[1] = Fx(v);
    return s;
}

struct Pixel
{
    int row;
    int column;
    int32_t u;
    int32_t v;
};

std::vector<Pixel> Scan(const ScanVertex& a, const ScanVertex& b, const ScanVertex& c)
{
    std::vector<Pixel> out;
    ScanTriangle<2>(&a, &b, &c, [&](int32_t row, int32_t column, int32_t count, const int32_t* q, const int32_t* dq) {
        int32_t u = q[0], v = q[1];
        for (int i = 0; i < count; ++i) {
            out.push_back({row, column + i, u, v});
            u = Add32(u, dq[0]);
            v = Add32(v, dq[1]);
        }
    });
    return out;
}

// Row -> sorted columns.
std::map<int, std::vector<int>> Rows(const std::vector<Pixel>& pixels)
{
    std::map<int, std::vector<int>> rows;
    for (const Pixel& p : pixels) rows[p.row].push_back(p.column);
    return rows;
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> r;
    for (int i = first; i <= last; ++i) r.push_back(i);
    return r;
}

struct CoverageCase
{
    const char* name;
    double x0, y0, x1, y1, x2, y2;
    std::map<int, std::vector<int>> rows;
};

TEST(TriangleRasterScan, CoversTheDocumentedPixels)
{
    const CoverageCase cases[] = {
        CoverageCase{"RightTriangle", 0, 0, 4, 0, 0, 4, {{0, Range(0, 3)}, {1, Range(0, 2)}, {2, Range(0, 1)}, {3, {0}}}},
        CoverageCase{"BetweenRows", 0, 3.2, 4, 3.5, 1, 3.9, {}},
        CoverageCase{"TopOnRowEmptySpan", 0, 3.0, 4, 3.5, 1, 3.9, {}},
        CoverageCase{"FlatTop", 0, 3, 6, 3, 2, 3.9, {{3, Range(0, 5)}}},
        CoverageCase{"FlatTopSwapped", 6, 3, 0, 3, 2, 3.9, {{3, Range(0, 5)}}},
        CoverageCase{"Collinear", 0, 0, 2, 2, 4, 4, {}},
        CoverageCase{"MiddleRight", 0, 0, 4, 2, 0, 4, {{1, Range(0, 1)}, {2, Range(0, 3)}, {3, Range(0, 1)}}},
        CoverageCase{"MiddleLeft", 4, 0, 0, 2, 4, 4, {{1, Range(2, 3)}, {2, Range(0, 3)}, {3, Range(2, 3)}}},
        CoverageCase{"HalfPixelCorners", 0.5, 0.5, 8.5, 0.5, 0.5, 4.5,
                     {{1, Range(1, 7)}, {2, Range(1, 5)}, {3, Range(1, 3)}, {4, {1}}}},
    };
    for (const CoverageCase& c : cases) {
        const auto pixels = Scan(V(c.x0, c.y0), V(c.x1, c.y1), V(c.x2, c.y2));
        EXPECT_EQ(Rows(pixels), c.rows) << c.name;
    }
}

TEST(TriangleRasterScan, AttributesAreTakenAtWholePixelCoordinates)
{
    // u = x and v = y at the corners: every pixel gets exactly its own column and row.
    for (const auto& p : Scan(V(0, 0, 0, 0), V(4, 0, 4, 0), V(0, 4, 0, 4))) {
        EXPECT_EQ(p.u, p.column << 16) << p.column << "," << p.row;
        EXPECT_EQ(p.v, p.row << 16) << p.column << "," << p.row;
    }
    // u = x - 0.5 and v = y - 0.5: pixel (1, 1) gets (0.5, 0.5).
    const auto half = Scan(V(0.5, 0.5, 0, 0), V(8.5, 0.5, 8, 0), V(0.5, 4.5, 0, 4));
    ASSERT_FALSE(half.empty());
    EXPECT_EQ(half.front().row, 1);
    EXPECT_EQ(half.front().column, 1);
    EXPECT_EQ(half.front().u, 0x8000);
    EXPECT_EQ(half.front().v, 0x8000);
}

TEST(TriangleRasterScan, TrianglesSharingAnEdgeWriteItsPixelsOnce)
{
    // Quads split along either diagonal, with corners on and off the pixel grid.
    const double quads[][8] = {
        {0, 0, 8, 0, 8, 8, 0, 8},
        {0.5, 0.25, 9.75, 1.5, 8.25, 7.5, 1.0, 9.0},
        {2, 1, 11.3, 2.7, 10.1, 12.9, 0.2, 9.6},
    };
    for (const auto& q : quads) {
        for (int diagonal = 0; diagonal < 2; ++diagonal) {
            const ScanVertex c[4] = {V(q[0], q[1]), V(q[2], q[3]), V(q[4], q[5]), V(q[6], q[7])};
            std::vector<Pixel> all;
            const int d = diagonal;
            for (const auto& tri : {Scan(c[d], c[d + 1], c[(d + 2) % 4]), Scan(c[(d + 2) % 4], c[(d + 3) % 4], c[d])})
                all.insert(all.end(), tri.begin(), tri.end());
            std::set<std::pair<int, int>> seen;
            for (const Pixel& p : all) EXPECT_TRUE(seen.insert({p.column, p.row}).second) << p.column << "," << p.row;
            // The whole quad is covered: every row of the union is one unbroken run.
            for (const auto& [row, cols] : Rows(all)) {
                std::set<int> sorted(cols.begin(), cols.end());
                EXPECT_EQ(*sorted.rbegin() - *sorted.begin() + 1, static_cast<int>(sorted.size())) << "row " << row;
            }
        }
    }
}

TEST(TriangleRasterScan, WrappedSlopesStayInsideTheBoundingBox)
{
    // Slivers far wider than 32768 times their height that still cross row 10's sample line: their
    // short-edge slopes do not fit in 16.16.
    const int32_t slivers[][6] = {
        {779442, 655343, 4740350, 655453, 428946, 655064},
        {0, 654705, 3000 << 16, 10 << 16, 32768, 655426},
    };
    for (const auto& s : slivers) {
        ScanVertex v[3];
        for (int i = 0; i < 3; ++i) {
            v[i].x = s[2 * i];
            v[i].y = s[2 * i + 1];
        }
        const int32_t first = Ceil16(std::min({s[0], s[2], s[4]}));
        const int32_t end = Ceil16(std::max({s[0], s[2], s[4]}));
        for (const Pixel& p : Scan(v[0], v[1], v[2])) {
            EXPECT_EQ(p.row, 10);
            EXPECT_GE(p.column, first);
            EXPECT_LT(p.column, end);
        }
    }
}

// ---- Texel fetch ----

std::vector<uint32_t> Texels(int count)
{
    std::vector<uint32_t> t(count);
    for (int i = 0; i < count; ++i) t[i] = 0xFF000000u | static_cast<uint32_t>(i + 1);
    return t;
}

TEST(TriangleRasterFetch, NearestReadsByIndexAndReadsZeroOutside)
{
    const auto texels = Texels(16);
    const TriangleTextureInfo tex{texels.data(), 4, 16};
    struct Case
    {
        double u, v;
        uint32_t expected;
    } cases[] = {
        {3.99, 1.0, texels[7]}, // row 1, column 3
        {4.0, 1.0, texels[8]},  // runs on into row 2
        {0.0, 3.0, texels[12]},
        {-0.25, 0.0, 0},        // column 65535
        {0.0, 4.0, 0},          // index equal to the count
        {3.0, 3.99, texels[15]},
    };
    for (const Case& c : cases) EXPECT_EQ(FetchNearest(&tex, Fx(c.u), Fx(c.v)), c.expected) << c.u << "," << c.v;
}

TEST(TriangleRasterFetch, FixedFloorClearsTheFraction)
{
    EXPECT_EQ(FixedFloor16(Fx(-0.25)), Fx(-1.0));
    EXPECT_EQ(FixedFloor16(0), 0);
    EXPECT_EQ(FixedFloor16(Fx(3.75)), Fx(3.0));
    EXPECT_EQ(FixedFloor16(Fx(-2.0)), Fx(-2.0));
}

TEST(TriangleRasterFetch, BilinearWeightsTexelsByTheirAlpha)
{
    const uint32_t white = 0xFFFFFFFFu;
    const std::vector<uint32_t> whites(16, white);
    const TriangleTextureInfo whiteTex{whites.data(), 4, 16};
    // At a texel centre: one weight of 254.
    EXPECT_EQ(FetchBilinear(&whiteTex, Fx(1.5), Fx(2.5)), 0xFEFDFDFDu);
    // Where four texels meet: weights 63 each.
    EXPECT_EQ(FetchBilinear(&whiteTex, Fx(2.0), Fx(2.0)), 0xFCFBFBFBu);

    // Red, blue / green, transparent white (t00, t10 / t01, t11).
    const std::vector<uint32_t> mixed = {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u, 0x00FFFFFFu};
    const TriangleTextureInfo mixedTex{mixed.data(), 2, 4};
    EXPECT_EQ(FetchBilinear(&mixedTex, Fx(1.0), Fx(1.0)), 0xBD3E3E3Eu);

    // u = 0.5 exactly: column 0 alone.
    const std::vector<uint32_t> row = {0xFF804020u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    const TriangleTextureInfo rowTex{row.data(), 4, 4};
    const uint32_t c = FetchBilinear(&rowTex, Fx(0.5), Fx(0.5));
    EXPECT_EQ(c >> 24, 254u);
    EXPECT_EQ(c & 0xFFFFFFu, ((0x80u * 254 >> 8) << 16) | ((0x40u * 254 >> 8) << 8) | (0x20u * 254 >> 8));
}

TEST(TriangleRasterFetch, BilinearLeftOfColumnZeroReadsThePreviousRow)
{
    // u = 0.25 on row 1: t00 and t01 come from column -1, the last texels of rows 0 and 1.
    std::vector<uint32_t> tex(16, 0);
    tex[3] = 0xFFFFFFFFu; // the last texel of row 0
    const TriangleTextureInfo info{tex.data(), 4, 16};
    // Sample at (0.25, 1.5): su = -0.25 gives column -1, sv = 1.0 row 1, so t00 is texel 1 * 4 - 1.
    const uint32_t s = FetchBilinear(&info, Fx(0.25), Fx(1.5));
    // fu = 0.75 + 1 unit, fv = 1: w00 = (255 * (((0x10000 - fu) * 0xFFFF) >> 16)) >> 16.
    const uint32_t fu = 0xC001, fv = 1;
    const uint32_t w00 = (255u * (((0x10000u - fu) * (0x10000u - fv)) >> 16)) >> 16;
    EXPECT_EQ(s >> 24, w00);
    // In the first row, the texel left of column 0 is 0.
    EXPECT_EQ(FetchBilinear(&info, Fx(0.25), Fx(0.5)) >> 24, 0u);
}

} // namespace
