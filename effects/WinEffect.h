// The level-won panel: the panel picture with the win text (and a prize picture in the blast game),
// rendered at the first start. It waits 3 s, fades in while it zooms from half to full size, stays
// 3 s and then stops and tells the game with event 57, 7 s after its start.
#pragma once

#include "tavro/effects/BaseEffect.h"
#include "tavro/SharedPtr.h"

#include "platform/tween/TweenerParam.h"

#include <cstdint>
#include <string>

namespace Kit {

class MemoryImage;

class WinEffect : public BaseEffect
{
public:
    // From the start to event 57.
    static constexpr int32_t kDurationMs = 7000;

    WinEffect();
    ~WinEffect() override;
    // Renders the win image when the effect has none yet, then runs from "prewait", invisible
    // (alpha 0) at half size.
    void Start() override;
    // Hidden and not running; alpha 0.
    void Stop() override;
    void OnTweenComplete(const tween::TweenerParam& param) override;
    // The prize picture (a resource id; empty: none), its cel and the text. They are used when the
    // win image is rendered, at the first start.
    void SetContent(const std::string& imageId, int32_t cel, const std::wstring& text);
    // The panel "TUT_TUTORIAL_BG" with the text (backslash-n breaks lines) centred in the wrap box
    // from x 128 to 428 and the prize cel centred at y 190.
    void RenderWinImage();

    tween::TweenerParam prewait;
    tween::TweenerParam fadeout;
    tween::TweenerParam scaleup;
    tween::TweenerParam wait;
    SharedPtr<MemoryImage> winImage;
    std::string contentImageId;
    int32_t contentCel = 0;
    std::wstring contentText;

private:
    float timer = 0.0f; // moved by the two timers only
};

} // namespace Kit
