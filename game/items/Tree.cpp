// Trees: the sway, the fall at the end of the chopping, and the drawing turned about the trunk.
#include "game/items/Tree.h"

#include "game/LevelBoard.h"

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/TriVertex.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace Kit {

Tree::Tree()
{
    kind = "TREE";
    fallEffect.listener = this;
}

Tree::~Tree() = default;

void Tree::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    LevelItem::Init(templates, itemRecord);
    swayOn = true;
    celHeight = kTrunkHeight;
    alpha = 255;
    fallEffect.Load("tree_fall");
    fallAction = fallEffect.GetAction("fade_out");
    fallTime = fallAction->time;
}

void Tree::Update(int32_t elapsedMs)
{
    LevelItem::Update(elapsedMs);
    fallEffect.Update(elapsedMs);
    if (!actionRunning || fallEffect.mRunning) return;
    if (float(actionProgressMs) >= float(timeForActionMs) - fallTime) fallEffect.Start();
}

void Tree::CompleteAction()
{
    LevelItem::CompleteAction();
    if (board) board->QueueItemRemoval(this);
    swayOn = false;
}

void Tree::OnEffectComplete(std::string effectName, std::string /*onComplete*/, std::string /*actionId*/)
{
    if (effectName == "tree_fall") CompleteAction();
}

void Tree::DrawStretched(Graphics& g, Image* img, float atX, float atY, int32_t cel, float sway, bool shade)
{
    if (!img || img->GetHeight() <= 0) return;
    g.PushState();
    const int32_t current = g.GetColorAlpha();
    // The stump stays while the tree falls.
    if (fallEffect.mRunning && image2) {
        g.PushState();
        if (shade) {
            g.SetColor(Color(0, 0, 0, current > 64 ? 32 : current / 2));
            g.SetColorizeImages(true);
        }
        g.DrawImageCel(image2, x + imageOffsetX, y + imageOffsetY, frame2);
        g.PopState();
    }
    const float w = float(img->GetCelWidth());
    const float h = float(img->GetCelHeight());
    const float s = drawScale;
    const float bigW = s * w;
    const float bigH = s * h;
    const float d = s * sway;
    const float top = float(cel) * h / float(img->GetHeight());
    const float bottom = float(cel + 1) * h / float(img->GetHeight());
    const float b = -d * (bigH - s * celHeight) / (s * celHeight);
    float angle = fallEffect.angle * 3.14159265358979323846f / 180.0f;
    if (!fallSide) angle = -angle;
    const float px = atX + bigW / 2.0f;
    const float py = atY + s * kTrunkHeight;
    const float c = std::cos(angle);
    const float sn = std::sin(angle);
    auto turned = [&](float cx, float cy, float u, float v) {
        return TriVertex(px + (cx - px) * c - (cy - py) * sn, py + (cx - px) * sn + (cy - py) * c, u, v);
    };
    const TriVertex topLeft = turned(atX + d, atY, 0.0f, top);
    const TriVertex topRight = turned(atX + bigW + d, atY, 1.0f, top);
    const TriVertex bottomLeft = turned(atX + b, atY + bigH, 0.0f, bottom);
    const TriVertex bottomRight = turned(atX + bigW + b, atY + bigH, 1.0f, bottom);
    const TriVertex triangles[6] = {topLeft, topRight, bottomLeft, bottomLeft, bottomRight, topRight};
    alpha = std::min(alpha, int32_t(fallEffect.alpha));
    g.SetColorizeImages(true);
    if (shade)
        g.SetColor(Color(0, 0, 0, alpha > 64 ? 32 : alpha / 2));
    else
        g.SetColor(Color(255, 255, 255, std::min(alpha, current)));
    g.DrawTrianglesTex(img, triangles, 2);
    g.PopState();
}

} // namespace Kit
