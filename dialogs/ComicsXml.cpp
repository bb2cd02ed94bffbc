// One page of a comics.
#include "dialogs/ComicsXml.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/core/Transform2D.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "platform/sys/Excerpt.h"
#include "tavro/XmlAttribute.h"
#include "tavro/XmlLoad.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstring>

namespace Kit {
namespace {

// Page names become file names: letters, digits, '_' and '-' only.
bool IsPageName(const std::string& name)
{
    // With no characters to fail the loop, an empty name would pass and Load would look for
    // "res/xml/comics/.xml".
    if (name.empty())
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

// Beyond this a coordinate or a size is no picture any more (and no longer fits the drawing's
// whole-pixel arithmetic).
constexpr float kDrawLimit = 1.0e6f;

// Turns away NaN and infinities too. Draw relies on this before casting a corner to int32_t, since
// a float outside that type's range has no defined conversion.
bool Drawable(float value) { return std::isfinite(value) && std::fabs(value) < kDrawLimit; }

} // namespace

// Load stores velocities per millisecond, so each is multiplied by the 10 ms of a step. Nothing
// here stops at the end values: a layer keeps moving past them for as long as Update is called, so
// the caller has to watch the page time.
void ComicsLayer::Step()
{
    mZoom += mZoomVelocity * 10.0f;
    mPosX += mVelocityX * 10.0f;
    mPosY += mVelocityY * 10.0f;
    // The zoom's growth relative to its start; the division needs a start zoom other than 0, which
    // Load ensures. From 100 to 150, k is 0.5: a zoom centre 40 px right of the image's centre
    // would drift to 60 px, so the image is drawn 20 px further left and the point stays put.
    const float k = mZoom / mZoomStart - 1.0f;
    // The correction goes into the draw position alone. Written back to mPosX it would add up from
    // step to step.
    mDrawX = mPosX - mZoomCenterX * k;
    mDrawY = mPosY - mZoomCenterY * k;
}

void ComicsXml::ParsePair(const char* text, float& x, float& y)
{
    // Set first, so that the early return for null or empty text still leaves both outputs
    // defined.
    x = y = 0.0f;
    if (!text || !*text)
        return;
    const char* comma = std::strchr(text, ',');
    if (!comma) {
        x = y = float(XmlAttribute::ParseInt(text, 10));
        return;
    }
    // The first number is copied out because ParseInt takes a terminated string and this part ends
    // at the comma.
    x = float(XmlAttribute::ParseInt(std::string(text, comma).c_str(), 10));
    y = float(XmlAttribute::ParseInt(comma + 1, 10));
}

void ComicsXml::Load(const std::string& name)
{
    const std::string path = "res/xml/comics/" + name + ".xml";
    if (!IsPageName(name)) {
        TraceToFile(path + ": not a comics page name; the page is left empty");
        return;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result result = LoadXmlDocument(document, path);
    if (!result) {
        NoteContentLeftOut(XmlLoadErrorText(path, result) + "; the page is left empty");
        return;
    }
    // Old layers go only after a successful parse, so a failed read keeps the previous page. From
    // here on, a document without "comics" leaves no layers.
    mLayers.clear();
    const pugi::xml_node comics = document.child("comics");
    if (!comics) {
        TraceToFile(path + ": no \"comics\" element; the page has no layers");
        return;
    }
    // An absent attribute leaves its field as it was, here and for the two below.
    if (const pugi::xml_attribute a = comics.attribute("time_ms"))
        mPageTime = XmlAttribute::ParseInt(a.value(), 0);
    if (const pugi::xml_attribute a = comics.attribute("text"))
        mTextId = a.value();
    if (const pugi::xml_attribute a = comics.attribute("next"))
        mNext = a.value();
    // Guards the divisions by the page time; without it the velocities keep their default of 0.
    const bool timed = mPageTime > 0;
    if (!timed)
        TraceToFile(path + ": \"time_ms\" is not above 0; the layers stand still and the page ends at once");

    for (pugi::xml_node node = comics.child("layer"); node; node = node.next_sibling()) {
        const std::string imageId = node.attribute("image").value();
        if (imageId.empty())
            continue;
        ComicsLayer layer;
        layer.mImageId = imageId;
        layer.mImage = LookupImage(imageId, true);
        ParsePair(node.attribute("image_shift").value(), layer.mStartX, layer.mStartY);
        ParsePair(node.attribute("moved_shift").value(), layer.mEndX, layer.mEndY);
        ParsePair(node.attribute("zoom_center_shift").value(), layer.mZoomShiftX, layer.mZoomShiftY);
        layer.mZoomStart = XmlAttribute::ParseFloat(node.attribute("zoom_start").value());
        layer.mZoomEnd = XmlAttribute::ParseFloat(node.attribute("zoom_end").value());
        // Written as a negated comparison so that NaN is replaced as well as 0 and negative
        // values.
        if (!(layer.mZoomStart > 0.0f)) {
            TraceToFile(path + ": layer \"" + plat::ExcerptCp1251(imageId) +
                        "\" has no \"zoom_start\" above 0; it starts at 100");
            layer.mZoomStart = 100.0f;
        }
        // Draw may run before the first Step, so the draw position starts out equal to the plain
        // one; at the start zoom the correction is 0 anyway.
        layer.mPosX = layer.mDrawX = layer.mStartX;
        layer.mPosY = layer.mDrawY = layer.mStartY;
        layer.mZoom = layer.mZoomStart;
        layer.mZoomCenterX = layer.mZoomShiftX;
        layer.mZoomCenterY = layer.mZoomShiftY;
        if (timed) {
            const float time = float(mPageTime);
            // For example, 0 to 200 px over 1000 ms gives 0.2 px per ms, or 2 px per step, and the
            // layer arrives after 100 steps.
            layer.mVelocityX = (layer.mEndX - layer.mStartX) / time;
            layer.mVelocityY = (layer.mEndY - layer.mStartY) / time;
            layer.mZoomVelocity = (layer.mZoomEnd - layer.mZoomStart) / time;
        }
        mLayers.push_back(layer);
    }
}

void ComicsXml::Update()
{
    for (ComicsLayer& layer : mLayers)
        layer.Step();
}

void ComicsXml::Draw(Graphics* g, float originX, float originY)
{
    for (ComicsLayer& layer : mLayers) {
        if (!layer.mImage)
            continue;
        const float scale = layer.mZoom / 100.0f;
        const float x = layer.mDrawX + originX;
        const float y = layer.mDrawY + originY;
        if (!Drawable(x) || !Drawable(y) || !Drawable(scale * float(layer.mImage->mWidth)) ||
            !Drawable(scale * float(layer.mImage->mHeight)))
            continue;
        if (scale == 1.0f) {
            // At its own size the layer is a plain blit, its corner on the nearest whole pixel (a
            // scaled layer's corner falls on a whole pixel too).
            const float left = std::floor(x - float(layer.mImage->mWidth) / 2.0f + 0.5f);
            // With y 100 and a height of 51 this is floor(100 - 25.5 + 0.5) = 75. Unlike a plain
            // cast, floor also rounds negative positions downwards, so a layer crossing 0 does not
            // stick there.
            const float top = std::floor(y - float(layer.mImage->mHeight) / 2.0f + 0.5f);
            g->DrawImage(layer.mImage, int32_t(left), int32_t(top));
            continue;
        }
        Transform2D transform;
        transform.Scale(scale, scale);
        g->DrawImageTransformed(layer.mImage, transform, x, y);
    }
}

} // namespace Kit
