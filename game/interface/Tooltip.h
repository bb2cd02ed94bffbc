// The hover tip: a box with lines of text, rendered once into an image of its own, that fades in
// at a place, stays four seconds and fades out. Owners step it and draw it.
#pragma once

#include "duzeze/appframework/core/Rect.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/TweenerListener.h"
#include "platform/tween/TweenerParam.h"
#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>

namespace Kit {

class Font;
class Graphics;
class Image;

// 0 none (never shown), 1 hidden, 2 fading in, 3 fading out, 4 shown.
enum TooltipState : int32_t
{
    TooltipNone = 0,
    TooltipHidden = 1,
    TooltipFadingIn = 2,
    TooltipFadingOut = 3,
    TooltipShown = 4
};

class Tooltip : public tween::TweenerListener
{
public:
    // A blank 400 x 300 surface image, the three tweens (fade in and out 100 ms, display 4000 ms).
    Tooltip();
    ~Tooltip() override;
    Tooltip(const Tooltip&) = delete;
    Tooltip& operator=(const Tooltip&) = delete;

    // The box centred on area.x, ending area.height above area.y (below the area when that leaves
    // the screen's top); kept inside the screen's width. "\n" in the text starts a new line.
    void ShowAtRect(const Rect& area, int32_t tipKind, std::wstring tipText);
    // The box centred on x, ending 16 pixels above the point (or starting 16 below it), kept on
    // the screen.
    void ShowAt(int32_t atX, int32_t atY, int32_t tipKind, std::wstring tipText);
    // Fades a visible tip out; otherwise it stays hidden.
    void Hide();
    // Hides the tip at once, without a fade (a paused board steps no fade), and drops a pending
    // request.
    void HideAtOnce();
    // The state machine of the show (2) and hide (3) requests.
    void SetState(int32_t request);
    // Redraws the box and the text into the image.
    virtual void Render();
    // The image at the drawn position with the current alpha.
    virtual void Draw(Graphics* g);
    // Steps the fades and the display time.
    virtual void Update(int32_t elapsedMs);
    void OnTweenComplete(const tween::TweenerParam& param) override;
    // Widest line + 40 by the wrapped height + 40; 0 by 0 without a font.
    void MeasureBox(int32_t& width, int32_t& height) const;
    // Widest line by wrapped height; 0 by 0 without a font.
    void MeasureText(int32_t& width, int32_t& height) const;
    // Clears the rendered pixels (the board does so when it is emptied).
    void ClearImage();

    int32_t drawnX = 0;
    int32_t drawnY = 0;
    int32_t targetX = 0;
    int32_t targetY = 0;
    std::wstring text;
    SharedPtr<MemoryImage> image;
    Font* font = nullptr; // owned by the resource manager
    float alpha = 0.0f;
    float displayTime = 0.0f;
    int32_t state = TooltipNone;
    int32_t pendingRequest = 0;
    Image* backgroundImage = nullptr;    // kind 0's box, owned by the resource manager
    Image* redBackgroundImage = nullptr; // kind 1's box
    int32_t kind = 0;
    int32_t areaWidth = 1024; // the screen size that placement keeps the box inside
    int32_t areaHeight = 768;
    Rect anchor; // the area (or the point) of the last show request

private:
    void MeasureWithSlack(int32_t slack, int32_t& width, int32_t& height) const;
    Image* BoxImage() const;

    tween::Tweener tweener;
    tween::TweenerParam fadeIn;
    tween::TweenerParam fadeOut;
    tween::TweenerParam displayTimer;
};

} // namespace Kit
