/*
 * Renders a short text on a ribbon into an image and animates that image. Show lays out the text,
 * prepares one parameter set per phase and starts the first tween. Update steps the tweener, which
 * writes straight into alpha, scale and positionY, and each finished tween leads to
 * OnTweenComplete, which starts the next phase. After the last phase the ribbon turns invisible
 * and so inactive.
 */
#include "game/interface/RibbonTip.h"

#include "effects/TextBlock.h"

#include "tavro/ReplaceAll.h"

#include "effects/RenderTarget.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Transform2D.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <algorithm>

namespace Kit {

namespace {

std::unique_ptr<tween::TweenerParam> Param(float ms, int transition)
{
    return std::make_unique<tween::TweenerParam>(ms, transition, tween::EASE_OUT);
}

} // namespace

RibbonTip::RibbonTip()
{
    // The stages advance only through this registration; without it a ribbon would stop after its
    // first tween.
    tweener.AddListener(this);
    leftImage = LookupImage("IMAGE_II_RIBBON_TEXT_LEFT");
    rightImage = LookupImage("IMAGE_II_RIBBON_TEXT_RIGHT");
}

RibbonTip::~RibbonTip()
{
    ClearTweens();
    tweener.RemoveListener(this);
}

void RibbonTip::ClearTweens()
{
    tweener.RemoveAllTweens();
}

void RibbonTip::ClearImage()
{
    if (image) image->ClearPixels();
}

void RibbonTip::Show(int32_t showMode, float x, float y, std::wstring tipText)
{
    centred = true;
    fixed = false;
    visible = true;
    ClearTweens();
    const int32_t ix = int32_t(x), iy = int32_t(y);
    mode = showMode;
    // Layout reads this flag to decide what (x, y) means, so it must be set before the call.
    if (mode == RibbonTipDrop) centred = false;
    Layout(ix, iy, tipText);

    // The running tweens were removed above, so no tween is in progress when the old sets are
    // freed.
    waitParam.reset();
    appearParam.reset();
    showParam.reset();
    vanishParam.reset();
    if (mode == RibbonTipAtOnce) {
        fixed = true;
    } else if (mode == RibbonTipGrow) {
        // Grows from half size, unseen, as at the first show: a ribbon shown again has kept the
        // alpha and scale its last show left.
        timer = 0.0f;
        scale = 0.5f;
        alpha = 0.0f;
        waitParam = Param(1000.0f, tween::LINEAR);
        // No drawing depends on timer; tweening it serves as a delay. The wait is set by the
        // duration of 1000 ms, not by the end value 100.
        waitParam->AddProperty(&timer, 100.0f);
        appearParam = Param(300.0f, tween::LINEAR);
        appearParam->AddProperty(&alpha, 255.0f);
        appearParam->AddProperty(&scale, 1.0f);
        vanishParam = Param(500.0f, tween::LINEAR);
        vanishParam->AddProperty(&alpha, 0.0f);
        showParam = Param(4000.0f, tween::LINEAR);
        showParam->AddProperty(&timer, 4000.0f);
    } else if (mode == RibbonTipDrop) {
        timer = 0.0f;
        scale = 1.0f;
        alpha = 0.0f;
        appearParam = Param(300.0f, tween::SINE);
        appearParam->AddProperty(&alpha, 255.0f);
        // The end point is fixed here from the position Layout has just stored, so Layout has to
        // come first: a ribbon placed at y 100 slides to 160.
        appearParam->AddProperty(&positionY, positionY + 60.0f);
        vanishParam = Param(500.0f, tween::LINEAR);
        vanishParam->AddProperty(&alpha, 0.0f);
        showParam = Param(3000.0f, tween::LINEAR);
        showParam->AddProperty(&timer, 3000.0f);
    }

    image = detail::MakeRenderTarget(kImageWidth, kImageHeight);

    if (mode == RibbonTipAtOnce) {
        // No tween is started in this mode, so nothing ever ends the display by itself.
        Render();
    } else if (mode == RibbonTipGrow) {
        // The text is not rendered yet: alpha stays 0 during the wait, and OnTweenComplete renders
        // it when stage 1 ends.
        stage = 1;
        timer = 0.0f;
        tweener.RemoveAllTweens();
        tweener.AddTween(*waitParam);
    } else if (mode == RibbonTipDrop) {
        timer = 0.0f;
        // This mode has no wait, so it enters the sequence at the appearing stage and must render
        // now, since only the end of stage 1 would do it otherwise.
        stage = 2;
        Render();
        tweener.RemoveAllTweens();
        tweener.AddTween(*appearParam);
    }
}

void RibbonTip::Layout(int32_t x, int32_t y, const std::wstring& tipText)
{
    text = tipText;
    ReplaceAll(text, L"\\n", L"\n");
    int32_t W = 0, H = 0;
    if (font) {
        int32_t w = 0, h = 0;
        MeasureText(w, h);
        W = w + (rightImage ? rightImage->GetWidth() : 0) + 45;
        H = h + 40;
    }
    // Odd sizes are rounded up to even, 151 to 152, so that half the box is a whole number of
    // pixels.
    boxWidth = float(W + (W & 1));
    boxHeight = float(H + (H & 1));
    if (centred) {
        int32_t left = x - (W >> 1);
        int32_t top = y - (H >> 1);
        // The near limits are applied first and the far ones last, so the far ones win for a box
        // that is too large: 1100 wide in an area of 1024 ends up at left -76.
        if (left < leftLimit) left = leftLimit;
        if (top < int32_t(topLimit)) top = int32_t(topLimit);
        if (left + W > areaWidth) left = areaWidth - W;
        if (top + H > areaHeight) top = areaHeight - H;
        positionX = float(left + (W >> 1));
        positionY = float(top + (H >> 1));
    } else {
        positionX = float(x);
        positionY = float(y);
    }
    // Draw uses the current position, so it is set here to be right even before the first Update.
    currentX = positionX;
    currentY = positionY;
}

void RibbonTip::MeasureText(int32_t& width, int32_t& height) const
{
    MeasureTextBlock(font, text, 100, width, height);
}

void RibbonTip::Render()
{
    if (!image) return;
    image->ClearPixels();
    if (!font || text.empty()) return;
    int32_t w = 0, h = 0;
    MeasureText(w, h);
    std::unique_ptr<Graphics> g(image->CreateGraphics());
    // The left piece reaches 31 pixels under the right one, which is drawn afterwards and covers
    // the seam: for text 200 wide it is 276 wide and the right piece starts at 245. A longer text
    // is limited to the picture's own width.
    if (leftImage)
        g->DrawImageRect(leftImage, 0, 0, Rect(0, 0, std::min(w + 76, leftImage->GetWidth()), leftImage->GetHeight()));
    if (rightImage) g->DrawImage(rightImage, w + 45, 0);
    g->SetFont(font);
    g->SetColor(Color(255, 255, 255));
    g->SetColorizeImages(true);
    g->DrawWrappedTextAt(text, 56, 31, w, -1, 0);
    g->SetColorizeImages(false);
}

void RibbonTip::Draw(Graphics* g)
{
    if (!visible || !image) return;
    if (fixed) {
        g->SetColor(Color(255, 255, 255, 255));
        g->SetColorizeImages(true);
        g->DrawImageF(image.Get(), currentX - boxWidth / 2.0f, currentY - boxHeight / 2.0f);
    } else {
        const int32_t a = std::clamp(int32_t(alpha), 0, 255);
        g->SetColor(Color(255, 255, 255, a));
        g->SetColorizeImages(true);
        Transform2D transform;
        transform.Scale(scale, scale);
        // The image is placed by its centre (300, 29), but the box fills only its top-left part.
        // The offset brings the box centre onto the position: a box 400 wide has its centre at
        // 200, so the image moves right by 100, or by 50 at scale 0.5.
        if (centred)
            g->DrawImageTransformed(image.Get(), transform, currentX + scale * (300.0f - boxWidth / 2.0f),
                                    currentY + scale * (29.0f - boxHeight / 2.0f));
        else
            g->DrawImageTransformed(image.Get(), transform, currentX + 300.0f, currentY + 29.0f - boxHeight / 2.0f);
    }
    g->SetColorizeImages(false);
}

void RibbonTip::Update(int elapsedMs)
{
    if (!visible) return;
    tweener.Step(elapsedMs);
    // The tweens change the position, so the copy follows the step; otherwise the drawing would
    // lag one update behind.
    currentX = positionX;
    currentY = positionY;
}

void RibbonTip::OnTweenComplete(const tween::TweenerParam&)
{
    // The stage names the phase that has just ended. Each case clears the tweener before adding
    // the next tween, so only one phase runs at a time.
    switch (stage) {
    case 1:
        timer = 0.0f;
        Render();
        tweener.RemoveAllTweens();
        if (appearParam) tweener.AddTween(*appearParam);
        stage = 2;
        break;
    case 2:
        // Sets the exact end value, so the shown phase is fully opaque however the tween's last
        // step landed.
        alpha = 255.0f;
        timer = 0.0f;
        tweener.RemoveAllTweens();
        if (showParam) tweener.AddTween(*showParam);
        stage = 3;
        break;
    case 3:
        timer = 0.0f;
        tweener.RemoveAllTweens();
        if (vanishParam) tweener.AddTween(*vanishParam);
        stage = 4;
        break;
    case 4:
        alpha = 0.0f;
        timer = 0.0f;
        tweener.RemoveAllTweens();
        visible = false;
        stage = 0;
        break;
    default:
        break;
    }
}

} // namespace Kit
