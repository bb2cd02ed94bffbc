// The level item's drawing passes: body, highlight, blink, sway, animations and overlay.
#include "game/items/LevelItem.h"

#include "game/LevelBoard.h"

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/Transform2D.h"
#include "duzeze/appframework/core/TriVertex.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"

namespace Kit {

namespace detail {
namespace {

// Draws the same picture again darkened: black at alpha 32 (half the current alpha when that is
// 64 or less).
template <typename DrawCall> void ShadePass(Graphics& g, DrawCall draw)
{
    // The alpha is read before SetColor replaces it. Both branches meet at 64, where half is also
    // 32, so the shade does not jump while an item fades: 200 gives 32, 40 gives 20.
    const int32_t alpha = g.GetColorAlpha();
    g.PushState();
    g.SetColor(Color(0, 0, 0, alpha > 64 ? 32 : alpha / 2));
    g.SetColorizeImages(true);
    draw();
    g.PopState();
}

} // namespace
} // namespace detail

// Draws the body first and then at most one brightening pass over it, with hover taking precedence
// over blink. DrawBody may be overridden, and its highlight flag tells the override which pass is
// running.
void LevelItem::Draw(Graphics& g)
{
    if (!image || !enabled) return;
    if (invisible) {
        DrawInvisible(g);
        return;
    }
    DrawBody(g, false);
    const bool hovered = board && board->GetHoveredItem().Get() == this;
    // hovered can only be true with a board, so the board calls behind it need no null test of
    // their own.
    if (inLevel && hovered && board->IsItemAvailable(board->GetItemPtr(this))) {
        const Color saved = g.GetColor();
        g.SetColor(Color(255, 255, 255, int32_t(blink.maximum * highlightFactor)));
        g.SetColorizeImages(true);
        g.SetDrawMode(DRAWMODE_ADDITIVE);
        DrawBody(g, true);
        g.SetDrawMode(DRAWMODE_NORMAL);
        g.SetColorizeImages(false);
        g.SetColor(saved);
    } else if (blinkCyclesDone < blinkCyclesPerStart || (blinkOnAccess && blink.IsVisible())) {
        blink.BeginDraw(&g);
        g.SetColorizeImages(true);
        DrawBody(g, true);
        g.SetColorizeImages(false);
        blink.EndDraw(&g);
    }
}

// An invisible item shows its picture only as a hover highlight or a blink; otherwise nothing is
// drawn. Unlike Draw, hovering here asks neither for inLevel nor for the item's availability.
void LevelItem::DrawInvisible(Graphics& g)
{
    const bool hovered = board && board->GetHoveredItem().Get() == this;
    if (hovered) {
        const Color saved = g.GetColor();
        g.SetColor(Color(255, 255, 255, int32_t(blink.maximum)));
        g.SetColorizeImages(true);
        g.DrawImageCel(image, x + imageOffsetX, y + imageOffsetY, frame);
        g.SetColorizeImages(false);
        g.SetColor(saved);
    } else if (blinkOnAccess && blink.IsVisible()) {
        blink.BeginDraw(&g);
        g.SetColorizeImages(true);
        g.DrawImageCel(image, x + imageOffsetX, y + imageOffsetY, frame);
        g.SetColorizeImages(false);
        blink.EndDraw(&g);
    }
}

void LevelItem::DrawPlain(Graphics& g)
{
    // Sway is switched off only for this one call, so the item is drawn still and UpdatePulse
    // carries on from the same swayValue.
    const bool sway = swayOn;
    swayOn = false;
    Draw(g);
    swayOn = sway;
}

void LevelItem::DrawBody(Graphics& g, bool highlight)
{
    const int32_t cel = frame < 0 ? 0 : frame;
    // A swaying item is drawn as two triangles and returns here, so the effect's alpha, the
    // animation layers and the status sign are left out.
    if (swayOn) {
        const float atX = float(x) + float(imageOffsetX) * drawScale - 0.5f;
        const float atY = float(y) + float(imageOffsetY) * drawScale - 0.5f;
        DrawStretched(g, image, atX, atY, cel, swayValue, false);
        if (shaded) DrawStretched(g, image, atX, atY, cel, swayValue, true);
        return;
    }
    const int32_t savedAlpha = g.GetColorAlpha();
    if (!animateImage) {
        // The effect's alpha applies to the normal pass only; a highlight pass keeps the alpha its
        // caller has set.
        if (effect.mRunning && !highlight) g.SetColorAlpha(int32_t(effect.alpha));
        DrawFrame(g, cel);
        if (shaded) detail::ShadePass(g, [&] { DrawFrame(g, cel); });
        DrawAnimations(g);
        DrawStatusSign(g);
    } else {
        Transform2D transform;
        transform.Scale(effect.scalex, effect.scaley);
        transform.RotateDeg(effect.angle);
        if (!highlight) g.SetColorAlpha(int32_t(effect.alpha));
        // The position is the picture's centre, hence half a cel is added to the corner. The
        // halving is in whole numbers: a width of 41 adds 20.
        g.DrawImageAnimTransformed(
            image, transform, float(x + imageOffsetX) + effect.x + float(image->GetCelWidth() / 2),
            float(y + imageOffsetY) + effect.y + float(image->GetCelHeight() / 2), animFrame);
        DrawAnimations(g);
        DrawStatusSign(g);
    }
    // Puts back the caller's alpha, which the effect may have replaced above.
    g.SetColorAlpha(savedAlpha);
}

void LevelItem::DrawFrame(Graphics& g, int32_t cel)
{
    const int32_t atX = x + imageOffsetX;
    const int32_t atY = y + imageOffsetY;
    // Without scaling or rotation the cel is drawn directly at whole pixels, and no transform is
    // built.
    if (effect.scalex == 1.0f && effect.scaley == 1.0f && effect.angle == 0.0f) {
        g.DrawImageCel(image, atX, atY, cel);
        return;
    }
    Transform2D transform;
    transform.RotateDeg(effect.angle);
    transform.Scale(effect.scalex, effect.scaley);
    g.DrawImageCelTransformed(image, transform, cel, 0,
                              float(atX) + effect.x + float(image->GetCelWidth() / 2),
                              float(atY) + effect.y + float(image->GetCelHeight() / 2));
}

// Leans the cel about a fixed line: the top edge moves by d and the bottom edge the opposite way,
// so that the height celHeight below the top stays in place. With scale 1, height 40, celHeight 32
// and sway 2.5, the top moves 2.5 and the bottom -2.5 * 8 / 32 = -0.625.
void LevelItem::SwayTriangles(const Image* img, float atX, float atY, int32_t cel, float sway, TriVertex out[6]) const
{
    const float w = float(img->GetCelWidth());
    const float h = float(img->GetCelHeight());
    const float s = drawScale;
    const float bigW = s * w;
    const float bigH = s * h;
    const float d = s * sway;
    // The cels are taken as one column over the full picture width. Cel 1 of height 40 in a
    // picture 120 high spans 0.333 to 0.667.
    const float top = float(cel) * h / float(img->GetHeight());
    const float bottom = float(cel + 1) * h / float(img->GetHeight());
    // With no cel height to keep in place the bottom edge does not move.
    const float b = celHeight == 0.0f ? 0.0f : -d * (bigH - s * celHeight) / (s * celHeight);
    // Two triangles share the diagonal from top right to bottom left, so those two corners appear
    // twice.
    out[0] = TriVertex(atX + d, atY, 0.0f, top);
    out[1] = TriVertex(atX + bigW + d, atY, 1.0f, top);
    out[2] = TriVertex(atX + b, atY + bigH, 0.0f, bottom);
    out[3] = out[2];
    out[4] = TriVertex(atX + bigW + b, atY + bigH, 1.0f, bottom);
    out[5] = out[1];
}

void LevelItem::DrawStretched(Graphics& g, Image* img, float atX, float atY, int32_t cel, float sway,
                              bool shade)
{
    // SwayTriangles divides by the picture's height, so an empty picture must stop here.
    if (!img || img->GetHeight() <= 0) return;
    TriVertex triangles[6];
    SwayTriangles(img, atX, atY, cel, sway, triangles);
    if (shade)
        detail::ShadePass(g, [&] { g.DrawTrianglesTex(img, triangles, 2); });
    else
        g.DrawTrianglesTex(img, triangles, 2);
}

void LevelItem::DrawAnimations(Graphics& g)
{
    // The array order is the drawing order: the unit's animation lies beneath the item's own. Both
    // are centred on their offsets and share animFrame.
    Image* const layers[2] = {unitAnimationImage, animationImage};
    const int32_t offsetsX[2] = {unitAnimOffsetX, animOffsetX};
    const int32_t offsetsY[2] = {unitAnimOffsetY, animOffsetY};
    for (int i = 0; i < 2; ++i) {
        Image* layer = layers[i];
        if (!layer) continue;
        g.DrawImageAnim(layer, x + offsetsX[i] - layer->GetCelWidth() / 2,
                        y + offsetsY[i] - layer->GetCelHeight() / 2, animFrame, 0.0f, false);
    }
}

void LevelItem::DrawOverlay(Graphics& g)
{
    // The bar is seen only between StartAction and CompleteAction, since these switch
    // actionRunning.
    if (image && enabled && actionRunning && !progressBarHidden) {
        // An action without a duration shows as complete.
        const float fraction = actionTimeMs > 0 ? float(actionProgressMs) / float(actionTimeMs) : 1.0f;
        DrawProgressBar(g, fraction);
    }
    // ShowsCheck also tests checkImage, so the picture can be used below without another test.
    if (ShowsCheck())
        g.DrawImage(checkImage, x + checkOffsetX - checkImage->GetCelWidth() / 2,
                    y + checkOffsetY - checkImage->GetCelHeight() / 2);
}

void LevelItem::DrawProgressBar(Graphics& g, float fraction)
{
    // StartAction and CompleteAction set the bar's kind; here only its fill and place are
    // supplied.
    progressBar.progress = fraction;
    progressBar.Draw(g, centerX, centerY);
}

} // namespace Kit
