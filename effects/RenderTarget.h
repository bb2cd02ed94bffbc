// Images that effects and the board's parts build for themselves (render targets, water layers,
// snapshots, road textures): an image of the application's display when there is one, else a plain
// memory image.
#pragma once

#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/SharedPtr.h"

#include <cstdint>

namespace Kit::detail {

// A blank width x height image (negative sides count as 0). With surface set, the image asks to
// live on a display surface when its pixels are dropped.
SharedPtr<MemoryImage> MakeDisplayImage(int32_t width, int32_t height, bool surface = false);

// A blank width x height image of the application's display (a plain memory image without one),
// with alpha and without colour-key transparency, the blit hint on, asking to live on a display
// surface; its CPU pixels are handed over, so drawing into it goes to the surface's copy.
SharedPtr<MemoryImage> MakeRenderTarget(int32_t width, int32_t height);

} // namespace Kit::detail
