// Helpers of the drawing tests: images of one colour, strips whose cels have clearly different
// colours, and pixel reads.
#pragma once

#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace drawtest {

constexpr uint32_t kBlack = 0xFF000000;

// A w x h image of one ARGB colour.
inline std::unique_ptr<Kit::MemoryImage> Solid(int w, int h, uint32_t argb)
{
    auto image = std::make_unique<Kit::MemoryImage>();
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), argb);
    image->SetPixels(pixels.data(), w, h, true);
    return image;
}

// The colour of cel n of a strip: opaque, every cel its own.
inline uint32_t CelColour(int n)
{
    static const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF,
                                       0xFF00FFFF, 0xFF804000, 0xFF408080};
    return colours[n % 8];
}

// A strip of cels, each celW x celH in CelColour(cel), side by side.
inline std::unique_ptr<Kit::MemoryImage> Strip(int cels, int celW, int celH)
{
    auto image = std::make_unique<Kit::MemoryImage>();
    std::vector<uint32_t> pixels(size_t(cels * celW) * size_t(celH));
    for (int y = 0; y < celH; ++y)
        for (int x = 0; x < cels * celW; ++x)
            pixels[size_t(y) * size_t(cels * celW) + size_t(x)] = CelColour(x / celW);
    image->SetPixels(pixels.data(), cels * celW, celH, true);
    image->mNumCols = cels;
    image->mNumRows = 1;
    return image;
}

inline uint32_t Pixel(Kit::MemoryImage& image, int x, int y)
{
    return image.GetPixels()[size_t(y) * size_t(image.mWidth) + size_t(x)];
}

inline int Red(uint32_t argb) { return int((argb >> 16) & 0xFF); }
inline int Green(uint32_t argb) { return int((argb >> 8) & 0xFF); }
inline int Blue(uint32_t argb) { return int(argb & 0xFF); }
inline int Alpha(uint32_t argb) { return int(argb >> 24); }

// Every channel within the tolerance: blending rounds by one step here and there.
inline testing::AssertionResult SameColour(uint32_t expected, uint32_t actual, int tolerance = 1)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((expected >> shift) & 0xFF) - int((actual >> shift) & 0xFF)) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "expected %08X, got %08X", expected, actual);
            return testing::AssertionFailure() << text;
        }
    return testing::AssertionSuccess();
}

// The software rasteriser's fill table, as the application fills it at start.
inline void EnableTriangles()
{
    Kit::InitTriangleFillTable();
}

} // namespace drawtest
