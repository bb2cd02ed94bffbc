// A gain that floats up: "+N" with the icon of its resource, rendered once into an image of its
// own. It pops from 10 % to full size in 750 ms with a bounce while it fades in within 300 ms and
// rises; at 750 ms it starts fading out over 1000 ms; at 1500 ms, 160 pixels up, it stops, so that
// its pool hands it out again.
#pragma once

#include "tavro/SharedPtr.h"
#include "tavro/effects/BaseEffect.h"

#include <cstdint>
#include <string>

namespace Kit {

class Font;
class MemoryImage;

class FloatingUpResEffect : public BaseEffect
{
public:
    static constexpr int32_t kImageWidth = 150;
    static constexpr int32_t kImageHeight = 80;

    // Hidden and stopped; its 150 x 80 image made, its font "FONT_INGAME_FLY_13" (none where the
    // resources lack it: then nothing is rendered and Start starts nothing).
    FloatingUpResEffect();
    ~FloatingUpResEffect() override;

    // An amount of 0 or less changes nothing. Otherwise the start state (offset 0, alpha 0, scale
    // 0.1), the icon of kinds 0 food, 1 wood, 2 gold, 3 stones (none for another kind), and the
    // text "+N" rendered, unless amount and kind are those of the last render.
    void SetAmount(int32_t amount, int32_t resKind);
    // The font of the next render, by resource id.
    void SetFont(const std::string& id);
    // The icon of a resource kind 0 to 3 ("IMG_II_FLOAT_FOOD", "_WOOD", "_GOLD", "_STONES").
    static Image* GetResourceIcon(int32_t resKind);
    // The text, then the icon to its right, centred in the image.
    void Render();
    // Nothing while there is no image yet; else shown at (start x, start y) from the start state,
    // with the rise, pop and appear tweens added.
    void Start() override;
    // Hidden; the rise, pop and fade tweens removed, and the icon forgotten.
    void Stop() override;
    void OnTweenComplete(const tween::TweenerParam& param) override;

    std::wstring text;
    int32_t lastAmount = -1;
    int32_t lastKind = 0;
    Image* icon = nullptr; // not owned
    SharedPtr<MemoryImage> rendered;
    Font* font = nullptr;  // not owned
    float startX = 0.0f;   // the owner sets it (0 for the buildings' pools)
    float startY = 0.0f;
    tween::TweenerParam rise;   // 1500 ms, linear in: offset y to -160
    tween::TweenerParam pop;    // 750 ms, bounce out: scale to 1
    tween::TweenerParam appear; // 300 ms, sine out: alpha to 255
    tween::TweenerParam fadeOut; // 1000 ms, cubic in-out: alpha to 0
};

} // namespace Kit
