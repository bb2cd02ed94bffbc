// Readings of description keys that several controls share.
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "tavro/XmlStyle.h"

#include <string>

namespace Kit {

class Font;
class Image;

namespace detail {

// The image of an images key: null when the key is absent or empty, else the resource, which must
// exist (an unknown id raises the resource manager's error).
Image* KeyImage(const XmlStyle& set, const std::string& key);
// The font of a font key: null when absent or empty, else the resource (which must exist).
Font* KeyFont(const XmlStyle& set, const std::string& key);
// A font key holding a packed 0xAARRGGBB colour read unsigned with automatic base (an alpha byte
// of 0 is opaque). False, with the colour untouched, when the key is absent or empty.
bool KeyColour(const XmlStyle& set, const std::string& key, Color& colour);
// The number of cel rows of the image (0 without an image).
int32_t ImageRows(const Image* image);

} // namespace detail
} // namespace Kit
