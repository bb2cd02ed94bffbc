// Obstacles: set-up by subtype, the fade at the end of the work, the dust, hit test and tooltip.
#include "game/items/Obstacle.h"

#include "game/LevelBoard.h"

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/Matrix3.h"
#include "duzeze/appframework/core/Rect.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "effects/NPyroEffect.h"

#include <algorithm>

namespace Kit {

namespace detail {
namespace {

// Init stores the answer in ground, which HitTest and GetTooltip then rely on, so a new ground
// subtype is added here.
bool IsGroundSubtype(const std::string& subtype)
{
    return subtype == "swamp" || subtype == "crack" || subtype == "sands";
}

} // namespace

void DrawHiding(LevelItem& item, XmlEffect& hide, int32_t& alpha, Graphics& g)
{
    g.PushState();
    const int32_t current = g.GetColorAlpha();
    // The second picture (what the cleared spot looks like) lies beneath while the fade runs.
    if (hide.mRunning && item.image2) {
        const int32_t atX = item.x + item.imageOffsetX;
        const int32_t atY = item.y + item.imageOffsetY;
        g.DrawImageCel(item.image2, atX, atY, item.frame2);
        // The cleared spot gets the same shade as the body. The inner push keeps the black colour
        // from reaching the fade drawn afterwards.
        if (item.shaded) {
            g.PushState();
            g.SetColor(Color(0, 0, 0, current > 64 ? 32 : current / 2));
            g.SetColorizeImages(true);
            g.DrawImageCel(item.image2, atX, atY, item.frame2);
            g.PopState();
        }
    }
    // Never more opaque again once the fade has begun.
    alpha = std::min(alpha, int32_t(hide.alpha));
    // The reduced alpha is used here: after a fade value of 120, a later 200 still draws at 120.
    g.SetColorizeImages(true);
    g.SetColor(Color(255, 255, 255, alpha));
    if (hide.scalex == 1.0f && hide.scaley == 1.0f) {
        // The qualified call bypasses the override. Obstacle::DrawBody calls this function, so a
        // virtual call would recurse without end.
        item.LevelItem::DrawBody(g, false);
    } else if (item.image) {
        Image* img = item.image;
        int32_t column = 0, row = 0;
        Graphics::CelPosition(*img, item.frame < 0 ? 0 : item.frame, column, row);
        // Through the matrix draw: the plain stretch of memory images leaves the colour out, and
        // the fade's alpha must show.
        Matrix3 scale(true);
        scale.Scale(hide.scalex, hide.scaley);
        const int32_t cw = img->GetCelWidth(), ch = img->GetCelHeight();
        // The source rectangle comes from the cel's column and row: with 64 by 48 cels, column 2
        // and row 1 start at 128, 48. The scaled draw shows this cel alone, without animation
        // layers or shade.
        g.DrawImageMatrix(img, scale, Rect(column * cw, row * ch, cw, ch),
                          float(item.x + item.imageOffsetX) + float(cw / 2) + hide.x,
                          float(item.y + item.imageOffsetY) + float(ch / 2) + hide.y);
    }
    g.PopState();
}

} // namespace detail

Obstacle::Obstacle()
{
    kind = "OBSTACLE";
    hideEffect.listener = this;
}

Obstacle::~Obstacle() = default;

// Names the same subtypes for which Init loads a hide script, so the two lists must change
// together.
bool Obstacle::FadesOut() const
{
    return templateSubtype == "stones" || templateSubtype == "wood" || templateSubtype == "res_stones" ||
           templateSubtype == "ice";
}

bool Obstacle::PlaysBlockerOut() const
{
    return templateSubtype == "stones" || templateSubtype == "wood" || templateSubtype == "ice";
}

void Obstacle::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    // The base set-up has to run first, as the choices below depend on the subtype.
    LevelItem::Init(templates, itemRecord);
    ground = detail::IsGroundSubtype(templateSubtype);
    if (ground) {
        // A faint flash that does not turn the ground white.
        blink.SetRange(0.0f, 64.0f);
        blink.colorize = false;
    }
    hiding = false;
    alpha = 255;
    std::string script;
    if (templateSubtype == "stones" || templateSubtype == "ice" || templateSubtype == "wood")
        script = "obstacle_hide";
    else if (templateSubtype == "res_stones")
        script = "obstacle_res_hide";
    // Without a script hiding stays false, so Update skips the fade and DrawBody uses the plain
    // drawing.
    if (script.empty()) return;
    hideEffect.Load(script);
    // The script must contain "fade_out", because its time is read at once.
    hideAction = hideEffect.GetAction("fade_out");
    fadeTime = hideAction->time;
    hiding = true;
}

void Obstacle::Update(int32_t elapsedMs)
{
    LevelItem::Update(elapsedMs);
    if (!hiding) return;
    hideEffect.Update(elapsedMs);
    if (!actionRunning || hideEffect.mRunning) return;
    // The fade is timed to end with the action: 5000 ms of work with an 800 ms fade starts it at
    // 4200. If the work is shorter than the fade, the limit is negative and the fade starts on the
    // first update of the action.
    if (float(actionProgressMs) < float(actionTimeMs) - fadeTime) return;
    hideEffect.Start();
    if (PlaysBlockerOut() && board) {
        NPyroEffect* dust = board->itemEffects.Acquire();
        dust->Init("BlockerOut", float(GetImageCenterX()), float(GetImageCenterY()));
        dust->Start();
    }
}

// The base call comes first and may already have swapped in the second picture. Removal is queued
// whatever the subtype.
void Obstacle::CompleteAction()
{
    LevelItem::CompleteAction();
    if (board) board->QueueItemRemoval(this);
    // Set directly and not through SetActive, which could play the check sound.
    active = false;
    alpha = 255;
    NotifyTaskItemDone();
}

bool Obstacle::HitTest(int32_t px, int32_t py) const
{
    // Ground that is done lets the hit pass through, while other obstacles can still be hit after
    // their action.
    if (!LevelItem::HitTest(px, py)) return false;
    return !ground || !actionDone;
}

TooltipText Obstacle::GetTooltip(bool clicked)
{
    if (ground && (actionDone || !IsActive())) return TooltipText();
    return LevelItem::GetTooltip(clicked);
}

void Obstacle::DrawBody(Graphics& g, bool highlight)
{
    // A highlight pass must keep the colour set by Draw, which DrawHiding would replace with
    // white. Once done, the base draws whatever picture CompleteAction has left in image.
    if (!hiding || actionDone || highlight) {
        LevelItem::DrawBody(g, highlight);
        return;
    }
    detail::DrawHiding(*this, hideEffect, alpha, g);
}

} // namespace Kit
