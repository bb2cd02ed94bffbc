// Helpers for the font tests: descriptor scripts and glyph images written to a scratch folder, and
// the error texts a font descriptor reported.
#pragma once

#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/StandaloneAppServices.h"

#include "TestFiles.h"

#include <fstream>
#include <string>
#include <vector>

namespace fonttest {

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// An opaque image of width x height, every pixel the colour.
inline void WriteSolidPng(const std::string& path, int width, int height, uint32_t argb = 0xFFFFFFFF)
{
    ImageLib::Image image(width, height);
    std::fill(image.mBits.begin(), image.mBits.end(), argb);
    ImageLib::WritePNGImage(path, image);
}

// The messages shown, each without the "Font Descriptor Error in <file>\r\n" header and without
// the " on Line ..." tail.
inline std::vector<std::string> ErrorTexts(const Kit::StandaloneAppServices& app)
{
    std::vector<std::string> out;
    for (std::string text : app.GetFatalErrors()) {
        const size_t header = text.find("\r\n");
        if (header != std::string::npos)
            text = text.substr(header + 2);
        const size_t tail = text.find(" on Line ");
        if (tail != std::string::npos)
            text = text.substr(0, tail);
        out.push_back(text);
    }
    return out;
}

} // namespace fonttest
