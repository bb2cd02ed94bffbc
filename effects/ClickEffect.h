// The click-to-start ribbon: the ribbon picture with a text rendered into an image of its own,
// which fades in and then pulses, stretching and squeezing in turn.
#pragma once

#include "tavro/effects/BaseEffect.h"
#include "tavro/SharedPtr.h"

#include "platform/tween/TweenerParam.h"

#include <cstdint>
#include <string>

namespace Kit {

class Font;
class MemoryImage;

class ClickEffect : public BaseEffect
{
public:
    ClickEffect();
    ~ClickEffect() override;

    // A new text is stored and rendered with "FONT_MENU_WHITE_14"; the same text again does nothing.
    void SetText(const std::wstring& newText);
    // Renders the ribbon "IMAGE_II_RIBBON_START" with the text centred on it into a new image, which
    // becomes the effect's image. Without a font or text the effect has no image.
    void Render();
    // The widest line's width and the height of the text wrapped in that width + 100; 0 x 0 without
    // a font.
    void MeasureText(int32_t& width, int32_t& height) const;

    // Visible and running from alpha 0 and scale 1, with the fade-in alone.
    void Start() override;
    void Stop() override;
    void Update(int elapsedMs) override;
    // The fade-in's end starts the pulse; stretch and squeeze then follow each other.
    void OnTweenComplete(const tween::TweenerParam& param) override;

    std::wstring text;
    SharedPtr<MemoryImage> rendered;
    Font* font = nullptr; // not owned
    tween::TweenerParam fadeIn;
    tween::TweenerParam stretch;
    tween::TweenerParam squeeze;
};

} // namespace Kit
