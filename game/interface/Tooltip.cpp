/*
 * Shows one tip at a time through a small state machine driven by tweens. A show request stores
 * the text and a target place, then SetState either renders at once or first fades out the tip on
 * screen. OnTweenComplete moves the machine on when a fade or the display time ends, and replays
 * the request that waited for the fade-out. The rendered image and its drawn position therefore
 * change only when a new fade-in begins, while text, kind and target may already belong to the
 * next tip.
 */
#include "game/interface/Tooltip.h"

#include "effects/RenderTarget.h"
#include "effects/TextBlock.h"

#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"

#include <algorithm>
#include <memory>

namespace Kit {

namespace detail {
namespace {
constexpr int32_t kImageWidth = 400;
constexpr int32_t kImageHeight = 300;

// Turns the two characters backslash and n into one newline. The search resumes after the inserted
// character. It has to run before measuring, since the breaks affect the size of the box.
void ConvertLineBreaks(std::wstring& text)
{
    size_t at = 0;
    while ((at = text.find(L"\\n", at)) != std::wstring::npos) {
        text.replace(at, 2, L"\n");
        at += 1;
    }
}
} // namespace
} // namespace detail

Tooltip::Tooltip()
    : fadeIn(100.0f, tween::LINEAR, tween::EASE_OUT), fadeOut(100.0f, tween::LINEAR, tween::EASE_OUT),
      displayTimer(4000.0f, tween::LINEAR, tween::EASE_OUT)
{
    image = detail::MakeDisplayImage(detail::kImageWidth, detail::kImageHeight, true);
    image->ForceAlphaFlags(false, true);
    image->SetBlitHint(true);
    image->DropCpuPixels();
    fadeIn.AddProperty(&alpha, 255.0f);
    fadeOut.AddProperty(&alpha, 0.0f);
    // The value only counts up to 4000 over 4000 ms; what matters is the completion, which starts
    // the fade-out.
    displayTimer.AddProperty(&displayTime, 4000.0f);
    tweener.AddListener(this);
}

Tooltip::~Tooltip()
{
    // The tweener holds a plain pointer to this object as its listener, so it is taken out before
    // the members go.
    tweener.RemoveListener(this);
}

void Tooltip::ShowAtRect(const Rect& area, int32_t tipKind, std::wstring tipText)
{
    anchor = area;
    kind = tipKind;
    text = std::move(tipText);
    detail::ConvertLineBreaks(text);
    int32_t w = 0, h = 0;
    MeasureBox(w, h);
    int32_t x = area.mX - (w >> 1);
    // With an area at x 500, y 400, height 60 and a box of 200 by 90, the box lands at 400, 250.
    // At y 100 the result would be -50, so it goes below, to 160.
    int32_t y = area.mY - area.mHeight - h;
    if (x < 0) x = 0;
    if (x + w > areaWidth) x = areaWidth - w;
    if (y < 0) y = area.mY + area.mHeight;
    targetX = x;
    targetY = y;
    SetState(TooltipFadingIn);
}

void Tooltip::ShowAt(int32_t atX, int32_t atY, int32_t tipKind, std::wstring tipText)
{
    anchor = Rect(atX, atY, 0, 0);
    kind = tipKind;
    text = std::move(tipText);
    detail::ConvertLineBreaks(text);
    int32_t w = 0, h = 0;
    MeasureBox(w, h);
    int32_t x = atX - (w >> 1);
    int32_t y = atY - h - 16;
    if (x < 0) x = 0;
    if (y < 0) y = atY + 16;
    if (x + w > areaWidth) x = areaWidth - w;
    // Runs after the flip below the point, so a box that fits neither above nor below is pushed up
    // and may cover the point.
    if (y + h > areaHeight) y = areaHeight - h;
    targetX = x;
    targetY = y;
    SetState(TooltipFadingIn);
}

void Tooltip::Hide()
{
    SetState(TooltipFadingOut);
}

void Tooltip::HideAtOnce()
{
    // All three tweens go, whichever is running, so none can complete later and move the state on.
    tweener.RemoveTween(fadeIn);
    tweener.RemoveTween(fadeOut);
    tweener.RemoveTween(displayTimer);
    alpha = 0.0f;
    displayTime = 0.0f;
    pendingRequest = 0;
    // A tip that was never shown keeps its state of none.
    if (state != TooltipNone) state = TooltipHidden;
}

void Tooltip::SetState(int32_t request)
{
    // Each request restarts the display time, including one that only waits in pendingRequest.
    displayTime = 0.0f;
    if (request == TooltipFadingIn) {
        switch (state) {
        case TooltipNone:
        case TooltipHidden:
            tweener.AddTween(fadeIn);
            // The target is copied only here, so an old tip fades out where it stood while the new
            // target waits.
            drawnX = targetX;
            drawnY = targetY;
            Render();
            state = TooltipFadingIn;
            pendingRequest = TooltipShown;
            break;
        case TooltipFadingIn:
            tweener.RemoveTween(fadeIn);
            tweener.AddTween(fadeOut);
            state = TooltipFadingOut;
            // Text and place have already been replaced, but the image still shows the old tip. It
            // fades out first, and the waiting show request then renders the new one.
            pendingRequest = TooltipFadingIn;
            break;
        case TooltipFadingOut:
            pendingRequest = TooltipFadingIn;
            break;
        case TooltipShown:
            tweener.RemoveTween(displayTimer);
            tweener.AddTween(fadeOut);
            state = TooltipFadingOut;
            pendingRequest = TooltipFadingIn;
            break;
        default:
            break;
        }
    } else if (request == TooltipFadingOut) {
        switch (state) {
        case TooltipFadingIn:
            tweener.RemoveTween(fadeIn);
            tweener.AddTween(fadeOut);
            state = TooltipFadingOut;
            break;
        case TooltipFadingOut:
            break;
        case TooltipShown:
            tweener.RemoveTween(displayTimer);
            tweener.AddTween(fadeOut);
            state = TooltipFadingOut;
            break;
        default:
            state = TooltipHidden;
            break;
        }
        // Overwrites a show request that was waiting for the fade-out, so the latest request wins.
        pendingRequest = TooltipHidden;
    } else {
        pendingRequest = request;
    }
}

void Tooltip::OnTweenComplete(const tween::TweenerParam& /*param*/)
{
    switch (state) {
    case TooltipFadingOut:
        alpha = 0.0f;
        // The state must be hidden before the replay: still fading out, a show request would only
        // queue itself again and never render.
        state = TooltipHidden;
        SetState(pendingRequest);
        break;
    case TooltipFadingIn:
        alpha = 255.0f;
        state = TooltipShown;
        displayTime = 0.0f;
        tweener.AddTween(displayTimer);
        break;
    case TooltipShown:
        SetState(TooltipFadingOut);
        break;
    default:
        break;
    }
}

void Tooltip::Update(int32_t elapsedMs)
{
    tweener.Step(elapsedMs);
}

Image* Tooltip::BoxImage() const
{
    if (kind == 0) return backgroundImage;
    if (kind == 1) return redBackgroundImage;
    return nullptr;
}

void Tooltip::MeasureWithSlack(int32_t slack, int32_t& width, int32_t& height) const
{
    MeasureTextBlock(font, text, slack, width, height);
}

void Tooltip::MeasureBox(int32_t& width, int32_t& height) const
{
    MeasureWithSlack(140, width, height);
    // Without a font the margins are left off, so the size stays as measured.
    if (!font) return;
    width += 40;
    height += 40;
}

void Tooltip::MeasureText(int32_t& width, int32_t& height) const
{
    MeasureWithSlack(100, width, height);
}

void Tooltip::Render()
{
    if (!image) return;
    // Clearing comes before the early return, so an empty text leaves a blank image instead of the
    // previous tip.
    image->ClearPixels();
    if (!font || text.empty()) return;
    int32_t w = 0, h = 0;
    MeasureText(w, h);
    std::unique_ptr<Graphics> g(image->CreateGraphics());
    // The 40 extra pixels leave a margin of 20 on each side: text 160 wide gives a box 200 wide
    // with the text from 20 to 180.
    if (Image* box = BoxImage()) g->DrawImageBox(Rect(0, 0, w + 40, h + 40), box);
    g->SetFont(font);
    g->DrawWrappedTextAt(text, 20, 31, w, -1, 0);
}

void Tooltip::Draw(Graphics* g)
{
    const int32_t a = std::clamp(int32_t(alpha), 0, 255);
    g->SetColor(Color(255, 255, 255, 255));
    g->SetColorAlpha(a);
    g->SetColorizeImages(true);
    // A faded-out tip shows nothing: its 400 x 300 image is not blended at all.
    if (image && a > 0) g->DrawImage(image.Get(), drawnX, drawnY);
    // Switched off again so that images drawn later with this Graphics are not tinted by the tip's
    // alpha.
    g->SetColorizeImages(false);
}

void Tooltip::ClearImage()
{
    if (image) image->ClearPixels();
}

} // namespace Kit
