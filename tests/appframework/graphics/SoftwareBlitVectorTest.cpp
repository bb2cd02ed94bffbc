/*
 * Runs the row kernels and whole blits at vector level 0, the scalar reference, and at each higher
 * level up to the maximum, and demands the same bits from both. Compare does this for a single
 * row, working on two copies of the same destination. The level is state shared by the whole
 * process, so it must be set before each run, and LevelGuard puts it back when a test ends. The
 * random input comes from fixed seeds, so a failure repeats as long as the order of the draws
 * stays the same.
 */
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include <gtest/gtest.h>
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
            a = 0;
            break;
        case 1:
            a = 255;
            break;
        default:
            a = anyAlpha ? rng() & 0xFF : 255;
            break;
        }
        // The colour bits are random under alpha 0 as well, so a kernel that let a transparent
        // pixel's colour through would differ from the reference.
        p = (a << 24) | (rng() & 0xFFFFFF);
    }
    return px;
}

// Restores the vector level at the end of a test.
struct LevelGuard
{
    // Reads the level when the guard is created, so the guard has to be declared before the first
    // SetVectorLevel of a test. Its destructor also runs when an ASSERT leaves the test early.
    int saved = GetVectorLevel();
    ~LevelGuard() { SetVectorLevel(saved); }
};

// Widths just below, on and just above 8 and 16, so a kernel that works in blocks of such sizes
// meets rows with no full block, with whole blocks only and with pixels left over.
const int32_t kWidths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 33, 100, 257};
const int32_t kOffsets[] = {0, 1, 3}; // misalign the rows by whole words

std::vector<int> VectorLevels()
{
    // Level 0 is left out because it is the reference. Where the maximum level is 0 the list is
    // empty and the loops over it compare nothing.
    std::vector<int> levels;
    for (int l = 1; l <= GetMaxVectorLevel(); ++l)
        levels.push_back(l);
    return levels;
}

// Runs one row kernel at the scalar level and at a vector level on the same input.
template <typename Kernel>
void Compare(const char* what, int level, int32_t n, const std::vector<uint32_t>& src,
             const std::vector<uint32_t>& dst, int32_t offset, Kernel&& kernel)
{
    // The kernels write in place, so each run needs its own copy of the starting pixels; the
    // source is shared and must not be changed by a kernel.
    std::vector<uint32_t> a(dst), b(dst);
    SetVectorLevel(0);
    kernel(a.data() + offset, src.data() + offset, n);
    SetVectorLevel(level);
    kernel(b.data() + offset, src.data() + offset, n);
    // Whole vectors are compared, not just the n pixels drawn, so a write before the offset or
    // behind the row is caught too. A failing ASSERT returns from Compare alone: the caller's
    // loops go on with the next case.
    ASSERT_EQ(a, b) << what << " level " << level << " width " << n << " offset " << offset;
}

} // namespace

TEST(SoftwareBlitVector, RowKernelsMatchTheScalarReference)
{
    LevelGuard guard;
    std::mt19937 rng(12345);
    // Looks up the sum of two channels and caps it at 255: index 200 + 100 = 300 gives 255. Two
    // bytes add up to at most 510, so 512 entries are enough for a plain sum.
    uint8_t table[512];
    for (int i = 0; i < 512; ++i)
        table[i] = uint8_t(i < 256 ? i : 255);
    // Grey and per-channel colours with full and partial alpha, plus values near the ends such as
    // 1, 254 and alpha 3, where a difference in rounding shows soonest.
    const Color colours[] = {Color(255, 255, 255, 128), Color(100, 100, 100, 255), Color(255, 0, 128, 200),
                             Color(1, 254, 77, 3), Color(0, 0, 0, 255)};
    for (int level : VectorLevels()) {
        for (int32_t n : kWidths) {
            for (int32_t off : kOffsets) {
                // Room for the offset in front and two words behind the row, which Compare checks
                // for stray writes.
                size_t size = size_t(n + off + 2);
                std::vector<uint32_t> src = RandomPixels(size, rng), dst = RandomPixels(size, rng);
                std::vector<uint32_t> opaqueDst = RandomPixels(size, rng, false);
                Compare("plain", level, n, src, dst, off,
                        [](uint32_t* d, const uint32_t* s, int32_t k) { BlitRowPlain(d, s, k); });
                for (const Color& c : colours)
                    Compare("colour", level, n, src, dst, off,
                            [&](uint32_t* d, const uint32_t* s, int32_t k) {
                                BlitRowColor(d, s, k, uint32_t(c.mRed), uint32_t(c.mGreen), uint32_t(c.mBlue),
                                             uint32_t(c.mAlpha));
                            });
                // The source row is ignored here; the fill takes its pixels from one constant and
                // fits Compare through the unused parameter.
                for (uint32_t a : {1u, 77u, 128u, 254u})
                    Compare("fill", level, n, src, dst, off, [&](uint32_t* d, const uint32_t*, int32_t k) {
                        FillRowBlend(d, k, 0x40C08020u, a);
                    });
                for (bool partial : {false, true}) {
                    Compare("add white", level, n, src, dst, off,
                            [&](uint32_t* d, const uint32_t* s, int32_t k) {
                                BlitRowAdd(d, s, k, table, true, true, partial, 255, 255, 255);
                            });
                    Compare("add colour", level, n, src, dst, off,
                            [&](uint32_t* d, const uint32_t* s, int32_t k) {
                                BlitRowAdd(d, s, k, table, true, false, partial, 200, 3, 129);
                            });
                }
                // The opaque-destination kernel reads the source's run lengths at the scalar level.
                MemoryImage runsOf;
                // The whole buffer becomes a one-row image, so runs has an entry for each source
                // pixel, including those before the offset and behind the row. It is kept by
                // runsOf, which has to live until Compare returns.
                runsOf.SetPixels(src.data(), int32_t(size), 1, true);
                const uint8_t* runs = runsOf.GetAlphaRunLengths();
                Compare("opaque destination", level, n, src, opaqueDst, off,
                        [&](uint32_t* d, const uint32_t* s, int32_t k) {
                            // Compare passes src on by reference, so s still points into the same
                            // vector and the difference is the offset; with a copy the subtraction
                            // would be meaningless. A run may reach past pixel k, because the
                            // lengths were taken from the longer buffer, and the kernel has to cut
                            // it there.
                            BlitRowOpaqueDest(d, s, runs + (s - src.data()), k);
                        });
            }
        }
    }
}

TEST(SoftwareBlitVector, EveryAlphaPairMatchesTheScalarReference)
{
    // All 65536 pairs of source and destination alpha, with channels that vary along the row.
    LevelGuard guard;
    std::vector<uint32_t> src(65536), dst(65536);
    for (uint32_t i = 0; i < 65536; ++i) {
        // The high byte of i is the source alpha and the low byte the destination alpha: i =
        // 0x80FF pairs 128 with 255. The products wrap around in unsigned arithmetic, which is
        // well defined and merely scatters the colour bits.
        src[i] = ((i >> 8) << 24) | ((i * 2654435761u) & 0xFFFFFF);
        dst[i] = ((i & 0xFF) << 24) | ((i * 40503u + 12345u) & 0xFFFFFF);
    }
    for (int level : VectorLevels()) {
        Compare("plain", level, 65536, src, dst, 0,
                [](uint32_t* d, const uint32_t* s, int32_t k) { BlitRowPlain(d, s, k); });
        Compare("colour", level, 65536, src, dst, 0,
                [](uint32_t* d, const uint32_t* s, int32_t k) { BlitRowColor(d, s, k, 200, 100, 50, 230); });
        // Equal colour channels are tested apart from differing ones, since the two are rounded in
        // a different order.
        Compare("grey", level, 65536, src, dst, 0,
                [](uint32_t* d, const uint32_t* s, int32_t k) { BlitRowColor(d, s, k, 77, 77, 77, 255); });
        // The first 256 pixels already hold the destination alphas 0 to 255, so a row of 256 for
        // each fill alpha covers the pairs. The count starts at 1: the blend divides by the new
        // alpha, which would be 0 for alpha 0 over a transparent pixel.
        for (uint32_t a = 1; a < 256; ++a)
            Compare("fill", level, 256, src, dst, 0,
                    [&](uint32_t* d, const uint32_t*, int32_t k) { FillRowBlend(d, k, 0x12345678u, a); });
    }
}

TEST(SoftwareBlitVector, WholeBlitsMatchTheScalarReference)
{
    LevelGuard guard;
    std::mt19937 rng(777);
    struct Case
    {
        int32_t w, h, x, y;
        Rect src;
    };
    // The first case draws the whole image. The second starts inside the source and loses its last
    // row below the destination, as three rows from y = 1 do not fit a height of 3. The third
    // begins at x = -4, so four columns are cut on the left.
    const Case cases[] = {
        {37, 5, 0, 0, {0, 0, 37, 5}}, {64, 3, 5, 1, {3, 0, 50, 3}}, {19, 19, -4, 2, {1, 1, 17, 17}}};
    const Color colours[] = {Color::White, Color(90, 90, 90, 200), Color(10, 220, 130, 255)};
    for (int level : VectorLevels()) {
        for (const Case& c : cases) {
            std::vector<uint32_t> spx = RandomPixels(size_t(c.w) * size_t(c.h), rng);
            for (bool opaqueDest : {false, true}) {
                std::vector<uint32_t> dpx = RandomPixels(size_t(c.w) * size_t(c.h), rng, !opaqueDest);
                for (const Color& colour : colours) {
                    for (DrawMode mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE}) {
                        // New images for each combination, because the blit and the fill change
                        // the destination and the next comparison must start from the same pixels.
                        MemoryImage src, a, b;
                        src.SetPixels(spx.data(), c.w, c.h, true);
                        a.SetPixels(dpx.data(), c.w, c.h, true);
                        b.SetPixels(dpx.data(), c.w, c.h, true);
                        SetVectorLevel(0);
                        a.Blit(&src, c.x, c.y, c.src, colour, mode);
                        // The fill goes over the blit's result with a partial alpha, so its
                        // blending is compared as well, on pixels the blit has just produced.
                        a.FillRect(Rect(1, 1, 9, 2), Color(30, 60, 90, 100), DRAWMODE_NORMAL);
                        SetVectorLevel(level);
                        b.Blit(&src, c.x, c.y, c.src, colour, mode);
                        b.FillRect(Rect(1, 1, 9, 2), Color(30, 60, 90, 100), DRAWMODE_NORMAL);
                        // Compares the w * h pixels and leaves out what follows them in mBits.
                        // This ASSERT stands in the test body, so the first difference ends the
                        // whole test.
                        ASSERT_EQ(std::vector<uint32_t>(a.mBits, a.mBits + dpx.size()),
                                  std::vector<uint32_t>(b.mBits, b.mBits + dpx.size()))
                            << "level " << level << " mode " << mode << " opaque " << opaqueDest;
                    }
                }
            }
        }
    }
}
