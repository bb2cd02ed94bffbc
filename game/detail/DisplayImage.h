// Images that the board's parts build for themselves (water layers, snapshot, road textures): an
// image of the application's display when there is one, else a plain memory image.
#pragma once

#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/SharedPtr.h"

#include <cstdint>

namespace Kit::detail {

// A blank width x height image. With surface set, the image asks to live on a display surface when
// its pixels are dropped.
SharedPtr<MemoryImage> MakeDisplayImage(int32_t width, int32_t height, bool surface = false);

} // namespace Kit::detail
