// MemoryImage: the 256-colour palette form.
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "platform/sys/PixelMemory.h"

#include <cstdlib>
#include <cstring>

namespace Kit {

// Both new arrays are complete before the pixel array is released, so a failure leaves the pixels
// in place. An image already in palette form succeeds at once.
bool MemoryImage::Palettise()
{
    ContentChanging();
    RescanAlpha();
    if (mColorTable) return true;
    uint32_t* bits = GetPixels();
    if (!bits) return false;
    size_t count = PixelCount();
    // An empty image still asks for one byte, since malloc(0) may return null and would look like
    // a failure.
    auto* indices = static_cast<uint8_t*>(std::malloc(count ? count : 1));
    auto* palette = static_cast<uint32_t*>(std::calloc(256, sizeof(uint32_t)));
    if (!indices || !palette || !BuildExactPalette(bits, mWidth, mHeight, indices, palette)) {
        plat::FreePixels(indices);
        plat::FreePixels(palette);
        mWantPal = false;
        return false;
    }
    // The image owns both arrays from here on.
    mColorIndices = indices;
    mColorTable = palette;
    plat::FreePixels(mBits);
    mBits = nullptr;
    FreeNative();
    mWantPal = true;
    return true;
}

// Gives each distinct colour the next free index in order of first appearance, and fails at the
// 257th. The sorted copy exists only for the binary search; sortedIndex leads from it back to the
// palette index.
bool MemoryImage::BuildExactPalette(const uint32_t* bits, int32_t width, int32_t height, uint8_t* indices,
                                    uint32_t* palette)
{
    // Must come before bits[0] is read, as an empty image has no first pixel.
    if (width <= 0 || height <= 0) return true;
    size_t count = size_t(width) * size_t(height);
    uint32_t sorted[256];
    uint8_t sortedIndex[256];
    int32_t n = 1;
    palette[0] = bits[0];
    sorted[0] = bits[0];
    sortedIndex[0] = 0;
    indices[0] = 0;
    for (size_t i = 1; i < count; ++i) {
        uint32_t c = bits[i];
        int32_t lo = 0, hi = n - 1;
        bool found = false;
        while (lo <= hi) {
            int32_t mid = (lo + hi) / 2;
            if (c < sorted[mid]) {
                hi = mid - 1;
            } else if (c > sorted[mid]) {
                lo = mid + 1;
            } else {
                indices[i] = sortedIndex[mid];
                found = true;
                break;
            }
        }
        if (found) continue;
        if (n == 256) return false;
        if (lo < n && sorted[lo] < c) ++lo;
        // Both arrays shift together to stay paired: adding 20 to {10, 30} moves 30 to slot 2 and
        // puts 20 in slot 1 with palette index 2.
        std::memmove(sorted + lo + 1, sorted + lo, size_t(n - lo) * sizeof(uint32_t));
        std::memmove(sortedIndex + lo + 1, sortedIndex + lo, size_t(n - lo));
        sorted[lo] = c;
        sortedIndex[lo] = uint8_t(n);
        palette[n] = c;
        indices[i] = uint8_t(n);
        ++n;
    }
    return true;
}

} // namespace Kit
