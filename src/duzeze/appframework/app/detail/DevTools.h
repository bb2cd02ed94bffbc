// Helpers of the developer tools (debug keys, screenshots, the image-list dump) that tests reach.
#pragma once

#include <cstdint>
#include <string>

namespace Kit {

class MemoryImage;

namespace detail {

// The source column (or row) a 64-pixel thumbnail column takes from an image `size` pixels wide:
// trunc(size x (x + 0.5)) / 64 in integer division.
int32_t ThumbnailSourceIndex(int32_t size, int32_t x);

// The number a screenshot file name carries ("image" followed by a number, as "%d" reads it);
// false when it carries none or one that does not fit 32 bits.
bool ScreenshotNumber(const std::string& fileName, int32_t& number);

// 1234567 -> "1,234,567" for amounts beyond 32 bits too.
std::string WithCommas(int64_t amount);

// The memory an image holds, by storage (bytes; 0 for storage it lacks).
struct ImageMemory
{
    int64_t bits = 0;
    int64_t palettised = 0;
    int64_t surface = 0;
    int64_t texture = 0;
    int32_t textureFormat = 0;
    int64_t nativeAlpha = 0;
    int64_t rlAlpha = 0;
    int64_t rlAdditive = 0;
    int64_t Total() const { return bits + palettised + surface + texture + nativeAlpha + rlAlpha + rlAdditive; }
};
ImageMemory MeasureImageMemory(MemoryImage& image);

} // namespace detail
} // namespace Kit
