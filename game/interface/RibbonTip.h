// The ribbon banner: one short message on a ribbon, rendered once into an image of its own and then
// faded, scaled or slid by tweens. It is a moving item; a moving-items array that holds one deletes
// it once it has vanished.
#pragma once

#include "effects/IMoveItem.h"

#include "platform/tween/Tweener.h"
#include "platform/tween/TweenerParam.h"
#include "tavro/SharedPtr.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kit {

class Font;
class Image;
class MemoryImage;

// 0 at once (opaque, stays until removed), 1 grow (waits 1 s, fades and grows in, stays 4 s, fades
// out), 2 drop (fades in while sliding 60 pixels down, stays 3 s, fades out).
enum RibbonTipMode : int32_t
{
    RibbonTipAtOnce = 0,
    RibbonTipGrow = 1,
    RibbonTipDrop = 2,
};

class RibbonTip : public tween::TweenerListener, public IMoveItem
{
public:
    static constexpr int32_t kImageWidth = 600;
    static constexpr int32_t kImageHeight = 58;

    // Loads the ribbon's two end pictures (they must exist).
    RibbonTip();
    ~RibbonTip() override;
    RibbonTip(const RibbonTip&) = delete;
    RibbonTip& operator=(const RibbonTip&) = delete;

    // Shows the text in the mode at (x, y), truncated to whole pixels: the box centre, or in mode 2
    // the middle of the ribbon's left edge. Cancels whatever was running.
    void Show(int32_t showMode, float x, float y, std::wstring tipText);
    // Stores the text (backslash-n breaks lines), measures it and places the box.
    void Layout(int32_t x, int32_t y, const std::wstring& tipText);
    // The widest line and the height of the text wrapped in that width + 100; 0 x 0 without a font.
    void MeasureText(int32_t& width, int32_t& height) const;
    // Draws the ribbon's ends and the text into the image.
    virtual void Render();
    // Removes every tween (the parameter sets stay with the ribbon for the next show).
    void ClearTweens();
    // Clears the rendered pixels (the board does so at each set-up).
    void ClearImage();

    void Draw(Graphics* g) override;
    void Update(int elapsedMs) override;
    bool IsActive() override { return visible; }
    void Start() override {}
    void OnTweenComplete(const tween::TweenerParam& param) override;

    float currentX = 0.0f, currentY = 0.0f;
    float positionX = 0.0f, positionY = 0.0f;
    std::wstring text;
    SharedPtr<MemoryImage> image;
    Font* font = nullptr; // set by the owner, not owned
    float alpha = 0.0f;
    float scale = 0.5f;
    float timer = 0.0f;
    int32_t stage = 0; // 0 idle, 1 waiting, 2 appearing, 3 shown, 4 vanishing
    Image* leftImage = nullptr;
    Image* rightImage = nullptr;
    float topLimit = 0.0f;
    int32_t mode = -1;
    // The screen a centred box is kept inside: from leftLimit to areaWidth across (an owner whose
    // screen has a frame keeps the ribbon off it).
    int32_t leftLimit = 0;
    int32_t areaWidth = 1024;
    int32_t areaHeight = 768;
    float boxWidth = 0.0f, boxHeight = 0.0f;
    bool centred = true;
    bool fixed = false;
    bool visible = false;
    tween::Tweener tweener;
    std::unique_ptr<tween::TweenerParam> waitParam, appearParam, showParam, vanishParam;
};

} // namespace Kit
