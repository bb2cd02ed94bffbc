// A destination image that draws nothing and records the image draws it is asked for, so tests see
// exactly which rectangle, colour and mode an effect passes on.
#pragma once

#include "duzeze/appframework/graphics/Image.h"

#include <vector>

namespace testing_effects {

struct DrawCall
{
    enum Kind
    {
        Stretch,
        Mirrored,
        Matrix
    } kind;
    Kit::Rect dest; // Stretch: the destination rectangle
    Kit::Rect src;
    Kit::Color color;
    Kit::DrawMode mode;
};

class RecordingImage : public Kit::Image
{
public:
    RecordingImage(int w, int h)
    {
        mWidth = w;
        mHeight = h;
    }
    void StretchBlit(Kit::Image*, const Kit::Rect& dest, const Kit::Rect& src, const Kit::Rect&,
                     const Kit::Color& color, Kit::DrawMode mode, bool) override
    {
        calls.push_back({DrawCall::Stretch, dest, src, color, mode});
    }
    void BlitMirrored(Kit::Image*, int32_t x, int32_t y, const Kit::Rect& src, const Kit::Color& color,
                      Kit::DrawMode mode) override
    {
        calls.push_back({DrawCall::Mirrored, Kit::Rect(x, y, src.mWidth, src.mHeight), src, color, mode});
    }
    void BlitTransformed(Kit::Image*, float, float, const Kit::Matrix3&, const Kit::Rect&,
                         const Kit::Color& color, Kit::DrawMode mode, const Kit::Rect& src, bool) override
    {
        calls.push_back({DrawCall::Matrix, Kit::Rect(), src, color, mode});
    }

    std::vector<DrawCall> calls;
};

// A source image with a cel grid and no pixels (the recording destination reads none).
inline Kit::Image MakeCels(int celWidth, int celHeight, int columns, int rows)
{
    Kit::Image image;
    image.mWidth = celWidth * columns;
    image.mHeight = celHeight * rows;
    image.mNumCols = columns;
    image.mNumRows = rows;
    return image;
}

} // namespace testing_effects
