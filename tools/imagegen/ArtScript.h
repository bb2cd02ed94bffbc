// The picture descriptions of art.txt: one block per image, one drawing command per line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagegen {

struct Command
{
    std::string op;                // fill, vgradient, hgradient, rect, outline, circle, ring, line, label, figure
    std::vector<int32_t> numbers;  // coordinates and sizes
    std::vector<uint32_t> colours; // 0xAARRGGBB
    std::string text;              // the label's text
};

struct Picture
{
    std::string file; // relative to the output folder, e.g. "images/logo.png"
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Command> commands;
};

// Reads the descriptions; throws std::runtime_error with the line number on anything malformed.
std::vector<Picture> ReadArtScript(const std::string& path);

} // namespace imagegen
