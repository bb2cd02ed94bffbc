// Internal helpers shared by the image readers and writers.
#pragma once

#include "duzeze/appframework/files/ImageLib.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ImageLib::detail {

// The whole file through the pak layer ("rb"); false when it cannot be opened.
bool ReadFileBytes(const std::string& fileName, std::vector<uint8_t>& out);

// A new image of this size, or null when the size is not positive or too large.
ImagePtr MakeImage(uint64_t width, uint64_t height);

} // namespace ImageLib::detail
