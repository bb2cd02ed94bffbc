// The SVG sources of res/'s pictures, rendered with librsvg.
#pragma once

#include "duzeze/appframework/files/ImageLib.h"

#include <filesystem>
#include <string>
#include <vector>

namespace imagegen {

struct SvgSource
{
    std::filesystem::path svg;    // the source file
    std::filesystem::path output; // below the output folder: the source's path with .png for .svg
};

// Every .svg below the folder, in name order; a source at art/images/logo.svg gives
// images/logo.png.
std::vector<SvgSource> FindSvgSources(const std::filesystem::path& artDir);

// The picture at the size the source's width and height name (whole pixels), its pixels
// 0xAARRGGBB, not premultiplied. Throws std::runtime_error naming the file on anything it cannot
// read or render.
ImageLib::ImagePtr RenderSvg(const std::filesystem::path& svg);

} // namespace imagegen
