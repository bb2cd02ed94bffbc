// A tutorial step's pointer: the scripted animation "arrow" placed beside an item, the wild animal
// or the next unbuilt road section, its picture chosen by the side it points from.
#pragma once

#include "tavro/FPoint.h"
#include "tavro/effects/xml/IXmlEffectListener.h"

#include <memory>
#include <string>

namespace Kit {

class Graphics;
class Image;
class LevelItem;
class Road;
class XmlEffect;

class TutorialArrow : public IXmlEffectListener
{
public:
    // Loads the animation "arrow" and listens to it; the arrow stays hidden until shown.
    TutorialArrow();
    ~TutorialArrow() override;
    TutorialArrow(const TutorialArrow&) = delete;
    TutorialArrow& operator=(const TutorialArrow&) = delete;

    // The picture of the side at the top middle of the item's click box, moved by the side. Without
    // an item, or with a side that has no picture, the arrow stays hidden.
    void ShowAtItem(const std::string& side, const LevelItem* item);
    // The picture of the side at the centre of the road's first unbuilt section; hidden when the
    // road has none or the side has no picture.
    void ShowAtRoad(const std::string& side, const Road& road);
    // Moves the anchor by the picture's half cel size (each half truncated) as the side says:
    // "right" and "left" sideways and up, "bottom" below twice the extent; any other side not at all.
    static void PlaceBySide(FPoint& anchor, const Image* image, const std::string& side, float extent);
    // The picture's id of a side: empty for a side other than "right", "left" and "bottom".
    static std::string ImageIdOfSide(const std::string& side);

    // Stops the animation and plays its block "hide"; the end of "fade_out" finishes the arrow.
    void Retire();
    void Update(int32_t elapsedMs);
    // The animation at the arrow's position.
    void Draw(Graphics& g);

    // The end of "fade_out" sets finished, the end of "fade_in" clears it.
    void OnEffectComplete(std::string effectName, std::string onComplete, std::string actionId) override;

    std::unique_ptr<XmlEffect> animation;
    float x = 0.0f;
    float y = 0.0f;
    bool finished = false;

private:
    // Sets the script's picture for the side; null when the side has none.
    Image* SetPicture(const std::string& side);
    // Stops, resets and plays "show" at the anchor.
    void Play(FPoint anchor);
};

} // namespace Kit
