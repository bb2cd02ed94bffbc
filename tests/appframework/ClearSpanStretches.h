// Sources with fully clear (alpha 0) parts and the enlarging filtered stretches of them, for the
// tests that the stretch's skipping of clear parts leaves the pixels of the plain route: clear
// rows, clear spans at both ends and in the middle of rows, pixels barely drawn (alpha 1) beside
// clear ones, and sources clear all over or nowhere. The clear pixels keep a colour, which the
// stretch must not let into the drawn pixels beside them any differently.
#pragma once

#include "duzeze/appframework/core/Rect.h"

#include <cstdint>
#include <random>
#include <vector>

namespace clearspans {

constexpr int32_t kSourceW = 24, kSourceH = 16;
// The destination all the stretches draw on.
constexpr int32_t kDestW = 64, kDestH = 48;

struct Shape
{
    const char* name;
    // The pixel's alpha class: 0 clear, 1 barely drawn (alpha 1), 2 any alpha (1 .. 255), 3 opaque.
    int (*kind)(int32_t x, int32_t y);
};

inline const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = {
        {"clear rows above and below", [](int32_t, int32_t y) { return y < 3 || y >= 12 ? 0 : 2; }},
        {"clear at both ends of the rows",
         [](int32_t x, int32_t y) { return x < 2 + y % 5 || x >= kSourceW - 1 - y % 4 ? 0 : 2; }},
        {"clear in the middle of the rows", [](int32_t x, int32_t) { return x >= 7 && x < 17 ? 0 : 3; }},
        {"one pixel barely drawn a row, some rows clear",
         [](int32_t x, int32_t y) { return y % 4 == 3 || x != (y * 5) % kSourceW ? 0 : 1; }},
        {"drawn only in the first and last columns", [](int32_t x, int32_t) { return x == 0 || x == kSourceW - 1 ? 3 : 0; }},
        {"a clear block in opaque rows",
         [](int32_t x, int32_t y) { return x >= 4 && x < 12 && y >= 5 && y < 10 ? 0 : 3; }},
        {"clear all over", [](int32_t, int32_t) { return 0; }},
        {"no clear pixel", [](int32_t, int32_t) { return 2; }},
    };
    return shapes;
}

// The shape's pixels (0xAARRGGBB), every colour random.
inline std::vector<uint32_t> Pixels(const Shape& shape, std::mt19937& rng)
{
    std::vector<uint32_t> pixels(size_t(kSourceW) * size_t(kSourceH));
    for (int32_t y = 0; y < kSourceH; ++y)
        for (int32_t x = 0; x < kSourceW; ++x) {
            const int kind = shape.kind(x, y);
            const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 1 : kind == 3 ? 255 : 1 + rng() % 255;
            pixels[size_t(y) * kSourceW + size_t(x)] = (alpha << 24) | (rng() & 0x00FFFFFFu);
        }
    return pixels;
}

// At most 256 colours for the palette form: 16 colours times 16 alphas (alpha 1 becomes 0x11).
inline std::vector<uint32_t> FewColours(std::vector<uint32_t> pixels)
{
    for (uint32_t& p : pixels) {
        const uint32_t alpha = p >> 24;
        p = ((alpha == 0 ? 0 : (alpha >> 4 | 1) * 0x11u) << 24) | ((p & 0xF) * 0x111111u);
    }
    return pixels;
}

struct Stretch
{
    const char* name;
    Kit::Rect src, dest, clip;
};

// Enlargements both ways (the comics' zooms and more), at fractional source offsets, cut by the
// clip on every side and reaching past the destination's edges.
inline const std::vector<Stretch>& Stretches()
{
    static const std::vector<Stretch> stretches = {
        {"slightly larger", {0, 0, 24, 16}, {2, 3, 26, 17}, {0, 0, kDestW, kDestH}},
        {"a fifth larger", {0, 0, 24, 16}, {5, 4, 29, 20}, {0, 0, kDestW, kDestH}},
        {"two and a half times, over the edges", {0, 0, 24, 16}, {-3, -2, 60, 40}, {0, 0, kDestW, kDestH}},
        {"part of the source", {5, 3, 13, 9}, {1, 1, 40, 30}, {0, 0, kDestW, kDestH}},
        {"clipped on all sides", {0, 0, 24, 16}, {-10, -6, 80, 56}, {4, 3, 50, 38}},
        {"off the right and bottom edges", {0, 0, 24, 16}, {40, 30, 36, 24}, {0, 0, kDestW, kDestH}},
    };
    return stretches;
}

} // namespace clearspans
