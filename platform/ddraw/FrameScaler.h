// Scales a frame of 32-bit pixels into a rectangle of another size with bilinear filtering (pixel
// centres aligned, edges clamped), one destination area at a time: a destination pixel comes out the
// same whichever area it is drawn with, so a changed part of the frame can be scaled alone.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

class FrameScaler
{
public:
    // Sets the sizes: a source of sourceWidth x sourceHeight onto width x height destination pixels.
    void Prepare(int sourceWidth, int sourceHeight, int width, int height);
    bool IsPreparedFor(int sourceWidth, int sourceHeight, int width, int height) const
    {
        return sourceWidth == mSourceWidth && sourceHeight == mSourceHeight && width == mWidth && height == mHeight;
    }

    // Writes the destination pixels [x0, x1) x [y0, y1) (counted from the destination rectangle's
    // corner, which `destination` points at). Every channel byte of a 32-bit pixel is filtered alike.
    void Scale(const uint8_t* source, int sourcePitch, uint8_t* destination, int destinationPitch, int x0, int y0,
               int x1, int y1);

    // The destination pixels whose value reads any source pixel of [x0, x1) x [y0, y1); empty (w or
    // h 0) when none does.
    void DestinationOf(int x0, int y0, int x1, int y1, int& dx, int& dy, int& dw, int& dh) const;

private:
    // Per destination column (row): the left (upper) source pixel of the pair and the weight of the
    // right (lower) one, 0-64.
    struct Tap
    {
        int32_t first;
        int32_t weight;
    };
    static std::vector<Tap> MakeTaps(int sourceSize, int size);
    // The horizontal blends of destination columns [x0, x1) of a source row: four 16-bit channels
    // (64 times the blend) per pixel.
    void BlendAcross(const uint32_t* row, uint16_t* out, int x0, int x1) const;
    static void Span(const std::vector<Tap>& taps, int from, int to, int& first, int& last);

    int mSourceWidth = 0, mSourceHeight = 0, mWidth = 0, mHeight = 0;
    std::vector<Tap> mColumns;
    std::vector<Tap> mRows;
    std::vector<int32_t> mColumnFirst;    // mColumns[].first, for the vector code's gathers
    std::vector<uint64_t> mColumnWeights; // per column 8 bytes: (64 - w, w) for each channel
    std::vector<uint64_t> mColumnPlaces;  // per column 8 bytes: the pairs' first pixels of its group of 8
    std::vector<uint8_t> mColumnsInReach; // 1 where the group of 8 from the column reads 8 source pixels
    std::vector<uint16_t> mAcross[2];     // two source rows blended across, while Scale runs
};

} // namespace plat
