// The handle by which a font layer holds its glyph image, and the loader of shared layer images.
#pragma once

#include <memory>
#include <string>

namespace Kit {

class AppServices;
class Image;

namespace detail {

// A shared glyph image, or one the font only points at (an empty deleter).
using FontImageHandle = std::shared_ptr<Image>;

// Holds an image the caller keeps alive.
FontImageHandle HoldFontImage(Image* image);

// The image file, shared by every layer that names the same path (case ignored); newlyLoaded says
// whether this call read it. Null when the file cannot be read.
FontImageHandle LoadSharedFontImage(AppServices* app, const std::string& path, bool& newlyLoaded);

} // namespace detail
} // namespace Kit
