// Draws one picture description into a memory image.
#pragma once

#include "ArtScript.h"

#include "duzeze/appframework/files/ImageLib.h"

namespace imagegen {

// The picture's pixels (0xAARRGGBB); every command is drawn in order with normal alpha blending
// over a transparent start.
ImageLib::ImagePtr Paint(const Picture& picture);

} // namespace imagegen
