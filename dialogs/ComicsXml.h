// One page of a comics: its time, its text, the name of the page after it, and a stack of picture
// layers that each glide in a straight line and zoom evenly over the page time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class Graphics;
class Image;

// One picture layer. Positions are in pixels relative to the drawing origin, zooms in percent
// (100 is the image's own size).
struct ComicsLayer
{
    std::string mImageId;
    Image* mImage = nullptr; // the resource manager's
    float mStartX = 0.0f, mStartY = 0.0f; // the image's centre at the start of the page
    float mEndX = 0.0f, mEndY = 0.0f;     // and at its end
    // The point, from the image's centre at the start zoom, that stays in place while it zooms.
    float mZoomShiftX = 0.0f, mZoomShiftY = 0.0f;
    float mZoomStart = 100.0f;
    float mZoomEnd = 100.0f;
    float mDrawX = 0.0f, mDrawY = 0.0f; // where the image's centre is drawn
    float mPosX = 0.0f, mPosY = 0.0f;   // the position before the zoom correction
    float mZoom = 100.0f;
    float mVelocityX = 0.0f, mVelocityY = 0.0f; // pixels per millisecond
    float mZoomVelocity = 0.0f;                 // percent per millisecond
    float mZoomCenterX = 0.0f, mZoomCenterY = 0.0f;

    // One step of 10 ms: zoom and position move on, and the draw position keeps the zoom centre in
    // place.
    void Step();
};

class ComicsXml
{
public:
    ComicsXml() = default;
    virtual ~ComicsXml() = default;

    // Reads "res/xml/comics/<name>.xml". A file that cannot be read or parsed leaves the page as it
    // was (a trace line names the file and the fault); an image id that names no image throws the
    // resource manager's exception.
    void Load(const std::string& name);
    // Every layer one step of 10 ms on, in order.
    void Update();
    // Every layer, first to last, scaled by its zoom about its centre, the centre at the draw
    // position plus the origin. Layers whose numbers fall outside any drawable range are left out.
    void Draw(Graphics* g, float originX, float originY);

    // "x,y" as two signed decimal whole numbers (fractions cut off); a text without a comma gives
    // both from the whole text; empty text gives (0, 0).
    static void ParsePair(const char* text, float& x, float& y);

    std::string mTextId;      // the page's text in the string table; empty: no text
    std::string mNext;        // the script of the next page; empty: the last page
    int32_t mPageTime = 0;    // milliseconds
    std::vector<ComicsLayer> mLayers;
};

} // namespace Kit
