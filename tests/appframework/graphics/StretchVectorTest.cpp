// The vector paths of the stretched drawing against the scalar reference: whole stretches and the
// row kernels they use (and the palette rows the blits share), on random images over a table of
// sizes, offsets and clips.
#include "appframework/ClearSpanStretches.h"

#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/StandaloneAppServices.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Kit;
using namespace Kit::detail;

namespace {

// Random pixels with the alphas that take special paths (0 and 255) well represented.
std::vector<uint32_t> RandomPixels(size_t n, std::mt19937& rng, bool anyAlpha = true)
{
    std::vector<uint32_t> px(n);
    for (uint32_t& p : px) {
        uint32_t a;
        switch (rng() % 5) {
        case 0:
            a = anyAlpha ? 0 : 255;
            break;
        case 1:
            a = 255;
            break;
        default:
            a = anyAlpha ? rng() & 0xFF : 255;
            break;
        }
        p = (a << 24) | (rng() & 0xFFFFFF);
    }
    return px;
}

struct LevelGuard
{
    int saved = GetVectorLevel();
    ~LevelGuard() { SetVectorLevel(saved); }
};

std::vector<int> VectorLevels()
{
    std::vector<int> levels;
    for (int l = 1; l <= GetMaxVectorLevel(); ++l)
        levels.push_back(l);
    return levels;
}

struct StretchCase
{
    const char* name;
    int32_t srcW, srcH;
    Rect src, dest, clip;
};

// Destinations are 70 x 50.
const StretchCase kStretches[] = {
    {"double", 16, 12, {0, 0, 16, 12}, {3, 2, 32, 24}, {0, 0, 70, 50}},
    {"odd enlargement", 7, 5, {0, 0, 7, 5}, {1, 1, 33, 17}, {0, 0, 70, 50}},
    {"part of the source", 20, 20, {3, 5, 9, 7}, {0, 0, 41, 29}, {0, 0, 70, 50}},
    {"clipped with fractions", 13, 11, {0, 0, 13, 11}, {-5, -3, 61, 47}, {2, 3, 37, 31}},
    {"one column wide", 1, 9, {0, 0, 1, 9}, {4, 4, 17, 40}, {0, 0, 70, 50}},
    {"to one pixel", 9, 9, {0, 0, 9, 9}, {10, 10, 1, 1}, {0, 0, 70, 50}},
    {"third", 60, 45, {0, 0, 60, 45}, {2, 2, 20, 15}, {0, 0, 70, 50}},
    {"tenth (many rows a pixel)", 130, 120, {0, 0, 130, 120}, {5, 5, 13, 12}, {0, 0, 70, 50}},
    {"wider but shorter", 10, 40, {0, 0, 10, 40}, {0, 7, 63, 9}, {0, 0, 70, 50}},
    {"narrower but taller", 50, 6, {0, 0, 50, 6}, {1, 0, 17, 49}, {0, 0, 70, 50}},
    {"slightly larger", 31, 23, {0, 0, 31, 23}, {0, 0, 33, 25}, {0, 0, 70, 50}},
    {"off the right edge", 12, 12, {0, 0, 12, 12}, {50, 30, 36, 36}, {0, 0, 70, 50}},
    {"one pixel to three", 1, 1, {0, 0, 1, 1}, {2, 2, 3, 3}, {0, 0, 70, 50}},
    {"two to three wide", 2, 3, {0, 0, 2, 3}, {5, 1, 3, 7}, {0, 0, 70, 50}},
    {"below the vector width", 4, 4, {0, 0, 4, 4}, {0, 0, 7, 9}, {0, 0, 70, 50}},
    {"a comics zoom", 50, 35, {0, 0, 50, 35}, {3, 1, 60, 42}, {0, 0, 70, 50}},
    {"part, reaching the last column", 20, 14, {6, 3, 14, 11}, {2, 2, 45, 31}, {0, 0, 70, 50}},
    {"enlarged, clipped on all sides", 16, 12, {0, 0, 16, 12}, {-7, -5, 83, 61}, {3, 2, 61, 43}},
};

} // namespace

TEST(StretchVector, StretchesMatchTheScalarReference)
{
    LevelGuard guard;
    StandaloneAppServices services;
    std::mt19937 rng(2024);
    for (const StretchCase& c : kStretches) {
        const std::vector<uint32_t> spx = RandomPixels(size_t(c.srcW) * size_t(c.srcH), rng);
        for (bool opaqueDest : {false, true}) {
            const std::vector<uint32_t> dpx = RandomPixels(70 * 50, rng, !opaqueDest);
            for (bool fast : {true, false}) {
                for (bool palettised : {false, true}) {
                    if (palettised && fast) continue; // the nearest stretch reads the pixel array
                    MemoryImage src(&services);
                    if (palettised) {
                        // At most 256 colours: 16 colours times 16 alphas.
                        std::vector<uint32_t> few(spx);
                        for (uint32_t& p : few)
                            p = ((p >> 28) * 0x11u << 24) | ((p & 0xF) * 0x111111u);
                        src.SetPixels(few.data(), c.srcW, c.srcH, true);
                        ASSERT_TRUE(src.Palettise());
                    } else {
                        src.SetPixels(spx.data(), c.srcW, c.srcH, true);
                    }
                    MemoryImage reference(&services);
                    reference.SetPixels(dpx.data(), 70, 50, true);
                    SetVectorLevel(0);
                    reference.StretchBlit(&src, c.dest, c.src, c.clip, Color::White, DRAWMODE_NORMAL, fast);
                    const std::vector<uint32_t> expected(reference.GetPixels(),
                                                         reference.GetPixels() + 70 * 50);
                    for (int level : VectorLevels()) {
                        MemoryImage out(&services);
                        out.SetPixels(dpx.data(), 70, 50, true);
                        SetVectorLevel(level);
                        out.StretchBlit(&src, c.dest, c.src, c.clip, Color::White, DRAWMODE_NORMAL, fast);
                        SetVectorLevel(0);
                        ASSERT_EQ(std::vector<uint32_t>(out.GetPixels(), out.GetPixels() + 70 * 50), expected)
                            << c.name << (fast ? " nearest" : " filtered")
                            << (palettised ? " palettised" : "") << (opaqueDest ? " opaque destination" : "")
                            << " level " << level;
                    }
                }
            }
        }
    }
}

TEST(StretchVector, RowKernelsMatchTheScalarReference)
{
    LevelGuard guard;
    std::mt19937 rng(99);
    for (int level : VectorLevels()) {
        for (int32_t n : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 100}) {
            const std::vector<uint32_t> row = RandomPixels(64, rng);
            std::vector<int32_t> left(size_t(n) + 3), right(size_t(n) + 3);
            std::vector<uint32_t> pairs(size_t(n) + 3);
            for (size_t i = 0; i < left.size(); ++i) {
                left[i] = int32_t(rng() % 64);
                right[i] = int32_t(rng() % 64);
                // Weights as the widening pass makes them, including a negative second weight.
                const int32_t wa = int32_t(rng() % 514) + 1, wb = 257 - wa;
                pairs[i] = (uint32_t(wa) & 0xFFFFu) | (uint32_t(wb) << 16);
            }
            for (int32_t off : {0, 1, 3}) {
                // Gather.
                std::vector<uint32_t> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
                GatherRowScalar(a.data(), row.data(), left.data() + off, n);
                SetVectorLevel(level);
                GatherRow(b.data(), row.data(), left.data() + off, n);
                SetVectorLevel(0);
                ASSERT_EQ(a, b) << "gather, width " << n << " level " << level;

                // Palette rows.
                std::vector<uint8_t> indices(size_t(n) + 3);
                for (uint8_t& v : indices)
                    v = uint8_t(rng() % 64);
                ExpandPaletteRowScalar(a.data(), row.data(), indices.data() + off, n);
                SetVectorLevel(level);
                ExpandPaletteRow(b.data(), row.data(), indices.data() + off, n);
                SetVectorLevel(0);
                ASSERT_EQ(a, b) << "palette, width " << n << " level " << level;

                // Widening pass.
                std::vector<uint32_t> accA(size_t(n) * 4), accB(size_t(n) * 4);
                StretchWidenRowScalar(accA.data(), row.data(), left.data() + off, right.data() + off,
                                      pairs.data() + off, n);
                SetVectorLevel(level);
                StretchWidenRow(accB.data(), row.data(), left.data() + off, right.data() + off,
                                pairs.data() + off, n);
                SetVectorLevel(0);
                ASSERT_EQ(accA, accB) << "widen, width " << n << " level " << level;
            }

            // Vertical sum and write, with one to five rows, over random destinations; some sums
            // carry past 255 in a channel (the reference's word arithmetic must be kept there).
            for (int32_t count = 1; count <= 5; ++count) {
                for (bool overflow : {false, true}) {
                    std::vector<std::vector<uint32_t>> rows(size_t(count),
                                                            std::vector<uint32_t>(size_t(n) * 4));
                    std::vector<const uint32_t*> ptrs;
                    std::vector<uint32_t> weights;
                    for (auto& r : rows) {
                        for (uint32_t& v : r)
                            v = overflow && rng() % 7 == 0 ? rng() : rng() % (257 * 256);
                        ptrs.push_back(r.data());
                        weights.push_back(uint32_t(rng() % (257 / count)));
                    }
                    const std::vector<uint32_t> dst = RandomPixels(size_t(n), rng);
                    std::vector<uint32_t> a(dst), b(dst);
                    StretchSmoothWriteRowScalar(a.data(), ptrs.data(), weights.data(), count, n);
                    SetVectorLevel(level);
                    StretchSmoothWriteRow(b.data(), ptrs.data(), weights.data(), count, n);
                    SetVectorLevel(0);
                    ASSERT_EQ(a, b) << "write, width " << n << " rows " << count << " level " << level
                                    << (overflow ? " with carries" : "");
                }
            }
        }
    }
}

// The enlarging route works out each row only between the clear parts of its source rows: the same
// pixels as the scalar route, which reads every source pixel, for sources with clear rows and clear
// spans at the ends and in the middle of rows, beside barely drawn pixels, over several zooms,
// offsets and clips, in the pixel array and in the palette form. One source image takes every shape
// in turn (its new pixels in the same array), so that spans kept from its pixels before would show.
TEST(StretchVector, EnlargingOverClearPartsMatchesTheScalarReference)
{
    LevelGuard guard;
    StandaloneAppServices services;
    std::mt19937 rng(515);
    using namespace clearspans;
    const std::vector<uint32_t> background = RandomPixels(size_t(kDestW) * kDestH, rng);
    for (bool palettised : {false, true}) {
        MemoryImage src(&services);
        for (const Shape& shape : Shapes()) {
            const std::vector<uint32_t> pixels =
                palettised ? FewColours(clearspans::Pixels(shape, rng)) : clearspans::Pixels(shape, rng);
            src.SetPixels(pixels.data(), kSourceW, kSourceH, true);
            if (palettised) {
                ASSERT_TRUE(src.Palettise());
            }
            for (const Stretch& c : Stretches()) {
                MemoryImage reference(&services);
                reference.SetPixels(background.data(), kDestW, kDestH, true);
                SetVectorLevel(0);
                reference.StretchBlit(&src, c.dest, c.src, c.clip, Color::White, DRAWMODE_NORMAL, false);
                const std::vector<uint32_t> expected(reference.GetPixels(), reference.GetPixels() + kDestW * kDestH);
                for (int level : VectorLevels()) {
                    MemoryImage out(&services);
                    out.SetPixels(background.data(), kDestW, kDestH, true);
                    SetVectorLevel(level);
                    out.StretchBlit(&src, c.dest, c.src, c.clip, Color::White, DRAWMODE_NORMAL, false);
                    SetVectorLevel(0);
                    const uint32_t* got = out.GetPixels();
                    for (size_t i = 0; i < expected.size(); ++i)
                        ASSERT_EQ(got[i], expected[i]) << shape.name << ", " << c.name
                                                       << (palettised ? ", palettised" : "") << ", level " << level
                                                       << ", at " << i % kDestW << "," << i / kDestW;
                }
            }
        }
    }
}

// The kernels of the enlarging route: each vector form against its scalar form, over widths below
// and across the vector widths, weights at their ends (a row or a column weighing all or nothing)
// and samples that are all clear, all opaque or mixed; and the scalar forms against the steps they
// stand for (the widening pass and the write; the write over clear pixels, premultiplying and the
// surface blend).
TEST(StretchVector, EnlargingKernelsMatchTheScalarFormsAndTheStepsTheyReplace)
{
    LevelGuard guard;
    std::mt19937 rng(7);
    const int32_t widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 100};
    for (int32_t n : widths) {
        for (uint32_t a : {256u, 0u, 1u, 128u, 200u}) {
            const uint32_t b = 256 - a;
            const std::vector<uint32_t> top = RandomPixels(size_t(n), rng), bottom = RandomPixels(size_t(n), rng);
            std::vector<uint16_t> columns(size_t(n) * 4 + 4, 0);
            StretchColumnsRowScalar(columns.data(), top.data(), bottom.data(), a, b, n);
            for (int level : VectorLevels()) {
                std::vector<uint16_t> got(size_t(n) * 4 + 4, 0);
                SetVectorLevel(level);
                StretchColumnsRow(got.data(), top.data(), bottom.data(), a, b, n);
                SetVectorLevel(0);
                ASSERT_EQ(got, columns) << "columns, width " << n << " weight " << a << " level " << level;
            }

            // Samples: left columns at random (the last one's right neighbour is the spare entry),
            // wa from 0 to 257.
            const int32_t count = n + n % 5;
            std::vector<int32_t> left(static_cast<size_t>(count));
            std::vector<uint32_t> pairs(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i) {
                left[size_t(i)] = int32_t(rng() % uint32_t(n));
                const uint32_t wa = i == 0 ? 257 : i == 1 ? 0 : rng() % 258;
                pairs[size_t(i)] = wa | ((257 - wa) << 16);
            }
            std::vector<uint32_t> samples(static_cast<size_t>(count));
            StretchSampleRowScalar(samples.data(), columns.data(), left.data(), pairs.data(), count);
            for (int level : VectorLevels()) {
                std::vector<uint32_t> got(static_cast<size_t>(count));
                SetVectorLevel(level);
                StretchSampleRow(got.data(), columns.data(), left.data(), pairs.data(), count);
                SetVectorLevel(0);
                ASSERT_EQ(got, samples) << "samples, width " << n << " weight " << a << " level " << level;
            }

            // The same pixels through the widening pass and the write, with the same weights.
            std::vector<int32_t> right(left);
            for (int32_t& r : right)
                r = std::min(r + 1, n - 1);
            std::vector<uint32_t> widenedTop(size_t(count) * 4), widenedBottom(size_t(count) * 4);
            StretchWidenRowScalar(widenedTop.data(), top.data(), left.data(), right.data(), pairs.data(), count);
            StretchWidenRowScalar(widenedBottom.data(), bottom.data(), left.data(), right.data(), pairs.data(),
                                  count);
            const uint32_t* rows[2] = {widenedTop.data(), widenedBottom.data()};
            const uint32_t weights[2] = {a, b};
            const std::vector<uint32_t> dst = RandomPixels(size_t(count), rng);
            std::vector<uint32_t> viaWrite(dst), viaSamples(dst);
            StretchSmoothWriteRowScalar(viaWrite.data(), rows, weights, 2, count);
            // Where the right column is past the row, the spare entry weighs 0 only when the
            // column pair was turned into one (as the route does): leave those out.
            bool pastTheRow = false;
            for (int32_t i = 0; i < count; ++i)
                pastTheRow |= left[size_t(i)] == n - 1 && (pairs[size_t(i)] >> 16) != 0;
            if (!pastTheRow) {
                StretchSampleBlendRowScalar(viaSamples.data(), samples.data(), count);
                ASSERT_EQ(viaSamples, viaWrite) << "samples against the write, width " << n << " weight " << a;
            }
        }

        // The writes of samples: all clear, all opaque, mixed.
        for (int kind = 0; kind < 3; ++kind) {
            std::vector<uint32_t> samples = RandomPixels(size_t(n), rng);
            for (uint32_t& p : samples)
                p = kind == 0 ? p & 0x00FFFFFFu : kind == 1 ? p | 0xFF000000u : p;
            const std::vector<uint32_t> dst = RandomPixels(size_t(n), rng), opaqueDst = RandomPixels(size_t(n), rng, false);
            for (const std::vector<uint32_t>* under : {&dst, &opaqueDst}) {
                std::vector<uint32_t> memory(*under), surface(*under);
                StretchSampleBlendRowScalar(memory.data(), samples.data(), n);
                SurfaceStretchBlendRowScalar(surface.data(), samples.data(), n);
                // The surface's three steps: over clear pixels, premultiplied, blended.
                std::vector<uint32_t> row(static_cast<size_t>(n), 0), steps(*under);
                StretchSampleBlendRowScalar(row.data(), samples.data(), n);
                SurfacePremultiplyRowScalar(row.data(), n);
                SurfaceBlendRowScalar(steps.data(), row.data(), n);
                ASSERT_EQ(surface, steps) << "surface write against its steps, width " << n << " kind " << kind;
                for (int level : VectorLevels()) {
                    std::vector<uint32_t> m(*under), v(*under);
                    SetVectorLevel(level);
                    StretchSampleBlendRow(m.data(), samples.data(), n);
                    SurfaceStretchBlendRow(v.data(), samples.data(), n);
                    SetVectorLevel(0);
                    ASSERT_EQ(m, memory) << "write, width " << n << " kind " << kind << " level " << level;
                    ASSERT_EQ(v, surface) << "surface write, width " << n << " kind " << kind << " level " << level;
                }
            }
        }
    }
}

// The opaque fill's row against its scalar form at every start within a vector and lengths below,
// across and far beyond the vector widths (the largest as a whole screen of rows in one run); the
// words around the run stay as they were.
TEST(StretchVector, OpaqueFillRowMatchesTheScalarForm)
{
    LevelGuard guard;
    for (size_t n : {size_t(0), size_t(1), size_t(3), size_t(7), size_t(8), size_t(9), size_t(31), size_t(32),
                     size_t(33), size_t(100), size_t(1024), size_t(1024) * 768}) {
        for (size_t offset = 0; offset < 9; ++offset) {
            std::vector<uint32_t> expected(n + 18, 0x12345678u);
            SurfaceFillRowScalar(expected.data() + offset, n, 0xFF28509Fu);
            for (int level : VectorLevels()) {
                std::vector<uint32_t> got(n + 18, 0x12345678u);
                SetVectorLevel(level);
                SurfaceFillRow(got.data() + offset, n, 0xFF28509Fu);
                SetVectorLevel(0);
                ASSERT_EQ(got, expected) << "fill of " << n << " words at " << offset << " level " << level;
            }
        }
    }
}
