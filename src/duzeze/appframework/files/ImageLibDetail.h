// Internal helpers shared by the image readers and writers.
#pragma once

#include "duzeze/appframework/files/ImageLib.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ImageLib::detail {

// The whole file through the pak layer ("rb"); false when it cannot be opened.
bool ReadFileBytes(const std::string& fileName, std::vector<uint8_t>& out);

// A new image of this size, or null when the size is not positive or too large, or when it has
// more pixels than the file's data could make (`maxPixelsFromData`: the most that the bytes left
// can decode to, so a short file claiming a huge image is refused before anything is allocated).
ImagePtr MakeImage(uint64_t width, uint64_t height, uint64_t maxPixelsFromData = UINT64_MAX);

// The same checks for an uncleared pixel block (with its spare word); empty when refused or when
// there is no memory.
Pixels MakePixels(uint64_t width, uint64_t height, uint64_t maxPixelsFromData = UINT64_MAX);

// A pixel block holding a copy of the image's pixels (empty for a null image).
Pixels ToPixels(const ImagePtr& image);

// An image holding a copy of the block's pixels (null for an empty block).
ImagePtr ToImage(const Pixels& pixels);

// The most pixels `bytes` of data can give at `pixelsPerByte` (saturating).
uint64_t PixelsFromData(uint64_t bytes, uint64_t pixelsPerByte);

} // namespace ImageLib::detail
